// The application builder: the managed state, the asynchronous runtime, the command table with
// every subsystem's commands, and the dispatcher the shell calls. The program builds one over
// the GTK shell, the headless host and the tests over the platform fakes.
//
//   app::Application application(services);
//   if (!application.invoke_handler(std::move(request))) answer "Command <name> not found";
//
// Building also starts the first network-isolation scan on the blocking pool; until it has
// stored its result every reader sees the fail-closed status.
//
// Thread-safety: built and destroyed on the main thread; `invoke_handler` as the dispatcher's.
#pragma once

#include "app/app_handle.h"
#include "app/command_table.h"
#include "app/dispatcher.h"

namespace kestry::app {

class Application {
 public:
  explicit Application(PlatformServices services);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  AppHandle& handle() { return handle_; }
  const CommandTable& commands() const { return table_; }
  bool invoke_handler(CommandRequest&& request) {
    return dispatcher_.invoke_handler(std::move(request));
  }

 private:
  CommandTable table_;
  AppHandle handle_;
  Dispatcher dispatcher_;
};

}  // namespace kestry::app
