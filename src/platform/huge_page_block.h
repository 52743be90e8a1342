// Large buffers in anonymous mappings of their own, which the system is asked to back with huge
// pages. The first write to each 4 KiB page of a new buffer is a page fault, and on a virtual
// machine under load one costs tens of microseconds: a 100 MB buffer has 25,000 of them, a
// 2 MiB page stands for 512. Where huge pages are off or none is free, the mapping works all the
// same with ordinary pages.
//
//   void* block = map_huge_page_block(bytes);
//   block = remap_huge_page_block(block, bytes, more);  // nullptr: the old block stays
//   unmap_huge_page_block(block, more);
//
// Each call takes the size the block was last mapped or remapped with; the mapping itself is
// that size rounded up to whole huge pages. The memory of a new mapping reads as zeros.
//
// Thread-safety: any thread; a block belongs to its caller.
#pragma once

#include <cstddef>

namespace kestry::platform {

// Nothing when the system refuses the mapping.
void* map_huge_page_block(std::size_t bytes);
// The block at its new size, moved when it cannot grow in place, its first
// min(old_bytes, new_bytes) bytes kept; nothing, with the block left as it was, when it fails.
void* remap_huge_page_block(void* block, std::size_t old_bytes, std::size_t new_bytes);
void unmap_huge_page_block(void* block, std::size_t bytes);

}  // namespace kestry::platform
