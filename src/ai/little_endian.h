// Unsigned little-endian integers of 1 to 8 bytes, as model file headers store them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestry::ai {

inline uint64_t little_endian(const unsigned char* p, std::size_t n) {
  uint64_t v = 0;
  for (std::size_t i = n; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

}  // namespace kestry::ai
