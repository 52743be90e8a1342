// SHA-256 digests as text: content hashes of pages, shadows and blobs.
//
// Thread-safety: a pure function; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestry {

// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace kestry
