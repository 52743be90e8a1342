// kestry-invoke: JSON lines in, JSON lines out; see host.h.
#include <string_view>

#include "db/sqlite_memory.h"
#include "platform/freed_memory.h"
#include "tools/invoke/host.h"

int main(int argc, char** argv) {
  kestry::platform::keep_freed_memory_for_reuse();
  (void)kestry::db::install_sqlite_memory();  // SQLite's set-up may not race another thread
  const bool watch_files = argc > 1 && std::string_view(argv[1]) == "--watch-files";
  kestry::tools::Host host(watch_files);
  host.run();
}
