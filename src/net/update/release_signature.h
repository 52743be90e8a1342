// The release signature: Ed25519 over the lines "kestry-update 1", version, platform, size and
// SHA-256, each ended by a line feed. The version and platform in the signed text stop an
// older signed package, or another platform's, from being offered as this release.
//
// Thread-safety: pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kestry::net {

std::string signed_release_text(std::string_view version, std::string_view platform,
                                uint64_t size, std::string_view sha256);

// Fails unless `public_key` is 44 characters of Base64 that decode to exactly 32 bytes.
Result<void> check_update_public_key(std::string_view public_key);

// `public_key` is the 32-byte key in Base64 (44 characters), `signature` the 64-byte
// signature in Base64. Fails with why not.
Result<void> verify_release_signature(std::string_view public_key, std::string_view text,
                                      std::string_view signature);

}  // namespace kestry::net
