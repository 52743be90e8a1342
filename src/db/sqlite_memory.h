// SQLite's allocator in this process. Ordinary allocations come from malloc, as with SQLite's
// own; those of 4 MiB and more, which are the buffers of memory databases (a vault's whole
// database) and of serialised images, get mappings of their own backed by huge pages
// (platform/huge_page_block.h). Filling a new 100 MB memory database otherwise costs hundreds
// of milliseconds of page faults on a loaded machine, most of what an unlock takes beyond its key
// derivation.
//
// Installed once, before SQLite is first used: the programs' `main` does it before any other
// thread exists (SQLite's set-up must not race another thread's call into SQLite), and
// `Connection::open` for those that do not. When SQLite has already been initialised it keeps its
// own allocator and this changes nothing.
//
// Thread-safety: the installation runs once whichever thread asks first; the allocator serves
// every thread.
#pragma once

namespace kestry::db {

// Whether this allocator is SQLite's.
bool install_sqlite_memory();

}  // namespace kestry::db
