// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
//
// Thread-safety: a pure function.
#pragma once

#include <optional>

#include <string>
#include <string_view>

namespace kestry {

std::string encode_base64(std::string_view bytes);

// The bytes of strict Base64: a multiple of four characters of the alphabet, "=" only as the
// one or two last characters; nothing for anything else (white space included).
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace kestry
