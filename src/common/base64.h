// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
//
// Thread-safety: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace kestry {

std::string encode_base64(std::string_view bytes);

}  // namespace kestry
