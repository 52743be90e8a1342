// A dispatcher over a table the test builds itself, on the platform fakes: `call` hands one
// request over and runs the main loop until it is answered; `send` only hands it over.
#pragma once

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_handle.h"
#include "app/command_table.h"
#include "app/dispatcher.h"
#include "common/json.h"
#include "common/result.h"
#include "platform/fake/fake_platform.h"
#include "platform/queue_main_loop.h"
#include "support/answer_text.h"

namespace kestry::test {

class DispatchHarness {
 public:
  explicit DispatchHarness(app::CommandTable commands)
      : fakes(loop),
        table(std::move(commands)),
        handle(app::PlatformServices{
            fakes.shell, loop, fakes.dialogs, fakes.theme, fakes.biometrics, fakes.credentials,
            fakes.clock, fakes.processes, fakes.throttler, fakes.web_view, std::cout, fakes.pdf,
            fakes.network_inventory, fakes.connector, fakes.resolver, fakes.hardware,
            fakes.installer}),
        dispatcher(handle, table) {}

  // Hands the request over; its answer is appended to `answers` as "<name>: <answer_text>".
  bool send(const std::string& name, Json args = Json::object()) {
    auto log = answers_;
    return dispatcher.invoke_handler(app::CommandRequest{
        name, std::move(args),
        [log, name](Result<Json> a) { log->push_back(name + ": " + answer_text(a)); }});
  }

  // The answer text of one call, or "no answer" after 30 seconds (long for a loaded machine;
  // only a failing test waits it out).
  std::string call(const std::string& name, Json args = Json::object()) {
    const size_t before = answers_->size();
    if (!send(name, std::move(args))) return "not found";
    if (!pump_until_answers(before + 1)) return "no answer";
    std::string line = (*answers_)[before];
    return line.substr(name.size() + 2);
  }

  bool pump_until_answers(size_t count) {
    return loop.run_until([&] { return answers_->size() >= count; }, std::chrono::seconds(30));
  }

  const std::vector<std::string>& answers() const { return *answers_; }

  platform::QueueMainLoop loop;
  platform::fake::FakePlatform fakes;
  app::CommandTable table;
  app::AppHandle handle;
  app::Dispatcher dispatcher;

 private:
  std::shared_ptr<std::vector<std::string>> answers_ =
      std::make_shared<std::vector<std::string>>();
};

}  // namespace kestry::test
