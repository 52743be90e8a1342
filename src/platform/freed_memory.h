// How much freed memory the process keeps for reuse. Each assistant job runs on a thread of its
// own, and glibc gives a new thread an arena whose free pages it has handed back to the system:
// every page the job then touches faults in again, on a loaded virtual machine tens of
// microseconds each, which made the way to a reply's first word several times slower than the
// work itself. Keeping up to 64 MiB free per arena, and blocks under 32 MiB in the heap rather
// than in mappings of their own, is the state glibc's own adjustment reaches after a few large
// blocks, taken from the start.
//
// Thread-safety: call once at the top of `main`, before any other thread exists.
#pragma once

namespace kestry::platform {

void keep_freed_memory_for_reuse();

}  // namespace kestry::platform
