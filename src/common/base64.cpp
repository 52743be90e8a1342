#include "common/base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>

namespace kestry {

std::string encode_base64(std::string_view bytes) {
  std::string out;
  out.resize((bytes.size() + 2) / 3 * 4);
  // EVP_EncodeBlock takes an int length: large inputs go in pieces of whole 3-byte groups.
  constexpr std::size_t kPiece = std::size_t{3} << 28;
  std::size_t written = 0;
  for (std::size_t from = 0; from < bytes.size(); from += kPiece) {
    const std::size_t length = std::min(kPiece, bytes.size() - from);
    written += static_cast<std::size_t>(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                        reinterpret_cast<const unsigned char*>(bytes.data() + from),
                        static_cast<int>(length)));
  }
  out.resize(written);
  return out;
}

}  // namespace kestry
