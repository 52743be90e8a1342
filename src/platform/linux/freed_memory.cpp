#include "platform/freed_memory.h"

#include <malloc.h>

namespace kestry::platform {

void keep_freed_memory_for_reuse() {
  // Setting either one ends glibc's own adjustment of both, so both are set.
  (void)mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  (void)mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace kestry::platform
