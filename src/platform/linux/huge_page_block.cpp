#include "platform/huge_page_block.h"

#include <sys/mman.h>

namespace kestry::platform {
namespace {

// The huge page size of x86-64 and of arm64 with 4 KiB pages. Mappings of whole huge pages are
// placed on huge-page boundaries by the kernel, so every page of the block can be a huge one.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mapping_size(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* map_huge_page_block(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* block = ::mmap(nullptr, mapping_size(bytes), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  // Only advice: refused (huge pages turned off), the block has ordinary pages. A remapped block
  // keeps it, being the same mapping.
  (void)::madvise(block, mapping_size(bytes), MADV_HUGEPAGE);
  return block;
}

void* remap_huge_page_block(void* block, std::size_t old_bytes, std::size_t new_bytes) {
  if (new_bytes == 0) return nullptr;
  const std::size_t old_size = mapping_size(old_bytes);
  const std::size_t new_size = mapping_size(new_bytes);
  if (old_size == new_size) return block;
  void* moved = ::mremap(block, old_size, new_size, MREMAP_MAYMOVE);
  return moved == MAP_FAILED ? nullptr : moved;
}

void unmap_huge_page_block(void* block, std::size_t bytes) {
  if (block != nullptr) (void)::munmap(block, mapping_size(bytes));
}

}  // namespace kestry::platform
