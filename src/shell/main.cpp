// The program's entry: the start instant first, then the engine switches and the way the web
// view paints, then the shell.
// Standard output is line-buffered and flushed before the process ends with _exit: detached
// threads may still run, so static destructors must not.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "app/browser_switches.h"
#include "app/startup_metrics.h"
#include "db/sqlite_memory.h"
#include "platform/freed_memory.h"
#include "platform/linux/update_apply.h"
#include "platform/web_painting.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  // The update helper is this binary started detached; it never builds the shell.
  if (argc > 1 && std::string_view(argv[1]) == kestry::platform::linux::kApplyUpdateSwitch) {
    return kestry::platform::linux::apply_update_main(argc, argv);
  }
  kestry::app::record_process_start();
  kestry::platform::keep_freed_memory_for_reuse();
  (void)kestry::db::install_sqlite_memory();  // SQLite's set-up may not race another thread
  kestry::app::apply_first_switch_pass();
  kestry::platform::choose_web_painting();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int status = kestry::shell::run(argc, argv);
  std::fflush(nullptr);
  ::_exit(status);
}
