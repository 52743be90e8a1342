// A SQLite VFS that passes every call to the default one and can fail the N-th write or sync
// of any database, journal or WAL file, the way a full or failing disk does: for the I/O fault
// tests, which try every N of an operation and then look at what it left.
//
//   test::FaultVfs::install();               // once, before the first connection
//   test::FaultVfs::count();                 // count without failing
//   ... run the operation ...  writes = test::FaultVfs::writes();
//   test::FaultVfs::fail_write(n, SQLITE_FULL);
//
// The shim becomes the default VFS and stays registered for the process (connections kept
// open, such as the WAL keeper's, use it to the end). Counting and arming are process-wide and
// thread-safe; a fault fires once.
#pragma once

#include <cstdint>

namespace kestry::test {

class FaultVfs {
 public:
  static void install();
  // Starts counting from zero, with nothing armed.
  static void count();
  // The next `n`-th (1-based, from the last `count`) write or sync fails with `code`
  // (SQLITE_FULL, SQLITE_IOERR_WRITE, SQLITE_IOERR_FSYNC ...), without touching the file.
  static void fail_write(int64_t n, int code);
  static void fail_sync(int64_t n, int code);
  static int64_t writes();
  static int64_t syncs();
  // Whether the armed fault has fired.
  static bool fired();
};

}  // namespace kestry::test
