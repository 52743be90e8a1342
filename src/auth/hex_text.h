// Byte strings as the vault's records write them: lower-case hexadecimal.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::auth {

std::string to_hex(std::span<const std::uint8_t> bytes);

// Either case is read. Fails with "Odd number of digits" or "Invalid character '<c>' at
// position <n>". The bytes may be key material, so they come in a self-wiping buffer.
Result<SecretBytes> from_hex(std::string_view hex);

}  // namespace kestry::auth
