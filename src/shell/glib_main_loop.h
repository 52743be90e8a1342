// The core's main loop over the GLib main loop of the program.
#pragma once

#include "platform/main_loop.h"
#include "shell/main_thread.h"

namespace kestry::shell {

class GlibMainLoop final : public platform::MainLoop {
 public:
  void post(std::function<void()> task) override { post_to_main(std::move(task)); }
};

}  // namespace kestry::shell
