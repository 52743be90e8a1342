#include "common/random.h"

#include <openssl/rand.h>

#include <random>

namespace kestry {

std::uint32_t random_u32() {
  std::uint32_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) == 1) return value;
  // Without the system source an id still needs to differ from another device's.
  static thread_local std::random_device fallback;
  return fallback();
}

}  // namespace kestry
