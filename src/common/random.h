// Random numbers from the operating system's source, for ids that must not collide across
// devices (not for secrets' key material, which has its own paths).
//
// Thread-safety: callable from any thread.
#pragma once

#include <cstdint>

namespace kestry {

// 32 random bits.
std::uint32_t random_u32();

}  // namespace kestry
