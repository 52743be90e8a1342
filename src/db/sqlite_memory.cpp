#include "db/sqlite_memory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/huge_page_block.h"

namespace kestry::db {
namespace {

// Smaller buffers have too few pages for their faults to matter.
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;

// Before every allocation; 16 bytes keep malloc's alignment for what follows.
struct alignas(16) Header {
  std::size_t size;  // what SQLite asked for, rounded up to 8
  bool mapped;       // a mapping of its own rather than malloc's
};
static_assert(sizeof(Header) == 16);

Header* header_of(void* p) { return static_cast<Header*>(p) - 1; }
void* body_of(Header* h) { return h + 1; }

std::size_t rounded(int bytes) { return (static_cast<std::size_t>(bytes) + 7) & ~std::size_t{7}; }

void* allocate(int bytes) {
  const std::size_t size = rounded(bytes);
  const bool mapped = size >= kMappedFrom;
  void* raw = mapped ? platform::map_huge_page_block(sizeof(Header) + size)
                     : std::malloc(sizeof(Header) + size);
  if (raw == nullptr) return nullptr;
  auto* h = static_cast<Header*>(raw);
  h->size = size;
  h->mapped = mapped;
  return body_of(h);
}

void release(void* p) {
  if (p == nullptr) return;
  Header* h = header_of(p);
  if (h->mapped) {
    platform::unmap_huge_page_block(h, sizeof(Header) + h->size);
  } else {
    std::free(h);
  }
}

void* reallocate(void* p, int bytes) {
  const std::size_t size = rounded(bytes);
  Header* h = header_of(p);
  const bool mapped = size >= kMappedFrom;
  if (mapped == h->mapped) {
    void* raw = mapped ? platform::remap_huge_page_block(h, sizeof(Header) + h->size,
                                                         sizeof(Header) + size)
                       : std::realloc(h, sizeof(Header) + size);
    if (raw == nullptr) return nullptr;
    h = static_cast<Header*>(raw);
    h->size = size;
    return body_of(h);
  }
  // Across the threshold the block changes kind, and so its home.
  void* moved = allocate(bytes);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, p, std::min(h->size, size));
  release(p);
  return moved;
}

int size_of(void* p) { return static_cast<int>(header_of(p)->size); }
int round_up(int bytes) { return static_cast<int>(rounded(bytes)); }
int start(void*) { return SQLITE_OK; }
void stop(void*) {}

const sqlite3_mem_methods kMethods{
    .xMalloc = allocate,
    .xFree = release,
    .xRealloc = reallocate,
    .xSize = size_of,
    .xRoundup = round_up,
    .xInit = start,
    .xShutdown = stop,
    .pAppData = nullptr,
};

}  // namespace

bool install_sqlite_memory() {
  static const bool installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods) == SQLITE_OK;
  return installed;
}

}  // namespace kestry::db
