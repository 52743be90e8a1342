// Whether another process has a file open for shared use, told by the record locks it holds on
// it. SQLite's connections keep a read lock on their log's shared-memory index for as long as
// they are open, so a lock there means the log is being written by a live process.
//
// Thread-safety: reads the system's lock table only; call from any thread.
#pragma once

#include <filesystem>

namespace kestry::platform {

// True when a process other than this one holds a record lock on any byte of `file`, or waits
// for one. False when it holds none, when `file` does not exist, and when the system's lock
// table cannot be read.
bool is_locked_by_another_process(const std::filesystem::path& file);

}  // namespace kestry::platform
