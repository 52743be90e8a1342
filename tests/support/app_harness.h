// The application over the platform fakes, for tests that call commands the way the shell
// does: `call` hands one request to the dispatcher and runs the main loop until it is answered.
#pragma once

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/application.h"
#include "common/json.h"
#include "common/result.h"
#include "platform/fake/fake_platform.h"
#include "platform/queue_main_loop.h"
#include "support/answer_text.h"

namespace kestry::test {

class AppHarness {
 public:
  AppHarness()
      : fakes(loop),
        app(app::PlatformServices{fakes.shell, loop, fakes.dialogs, fakes.theme, fakes.biometrics,
                                  fakes.credentials, fakes.clock, fakes.processes, fakes.throttler,
                                  fakes.web_view, std::cout, fakes.pdf, fakes.network_inventory,
                                  fakes.connector, fakes.resolver, fakes.hardware,
                                  fakes.installer}) {}

  // The answer, or "no answer" as an error when none came within 30 seconds. The wait is long
  // because a key derivation on a loaded two-core machine can take several seconds, and only a
  // test that fails anyway waits it out.
  Result<Json> call(const std::string& name, Json args = Json::object()) {
    auto answer = std::make_shared<std::optional<Result<Json>>>();
    app::CommandRequest request{name, std::move(args),
                                [answer](Result<Json> a) { answer->emplace(std::move(a)); }};
    if (!app.invoke_handler(std::move(request))) return fail("Command " + name + " not found");
    if (!loop.run_until([&] { return answer->has_value(); }, std::chrono::seconds(30))) {
      return fail("no answer");
    }
    return std::move(**answer);
  }

  platform::QueueMainLoop loop;
  platform::fake::FakePlatform fakes;
  app::Application app;
};

}  // namespace kestry::test
