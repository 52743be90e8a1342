// The program's entry: the start instant first, then the engine switches, then the shell.
// Standard output is line-buffered and flushed before the process ends with _exit: detached
// threads may still run, so static destructors must not.
#include <unistd.h>

#include <cstdio>

#include "app/browser_switches.h"
#include "app/startup_metrics.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  kestry::app::record_process_start();
  kestry::app::apply_first_switch_pass();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int status = kestry::shell::run(argc, argv);
  std::fflush(nullptr);
  ::_exit(status);
}
