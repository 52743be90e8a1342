/*
 * Replaces the global operator new and delete, routing them through one pair of functions that
 * keep a running total and a peak. Both sides measure a block by its usable size, so the total
 * balances without storing sizes.
 */
#include "support/counting_allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kestry::test {
namespace {

std::atomic<int64_t> g_now{0};
std::atomic<int64_t> g_peak{0};

void* counted(std::size_t size) {
  // malloc(0) may return null, which would look like exhausted memory.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  // fetch_add returns the old total: with 100 held, a 24-byte block gives 124.
  const int64_t now = g_now.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                      static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads the peak, so a higher value from another thread ends the loop.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return p;
}

void released(void* p) noexcept {
  if (p == nullptr) return;
  // The size must be read before the block is freed.
  g_now.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}

}  // namespace

int64_t allocated_now() { return g_now.load(); }
int64_t allocation_peak() { return g_peak.load(); }
void reset_allocation_peak() { g_peak.store(g_now.load()); }

}  // namespace kestry::test

void* operator new(std::size_t size) { return kestry::test::counted(size); }
void* operator new[](std::size_t size) { return kestry::test::counted(size); }
void operator delete(void* p) noexcept { kestry::test::released(p); }
void operator delete[](void* p) noexcept { kestry::test::released(p); }
void operator delete(void* p, std::size_t) noexcept { kestry::test::released(p); }
void operator delete[](void* p, std::size_t) noexcept { kestry::test::released(p); }
