/*
 * Writes each byte as two lower-case hexadecimal digits, high half first, and reads such text
 * back, giving up at the first character that is not a digit.
 */
#include "auth/hex_text.h"

#include "common/hex_digit.h"

namespace kestry::auth {

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0f];
  }
  return out;
}

Result<SecretBytes> from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return fail("Odd number of digits");
  SecretBytes out(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const int v = hex_digit_value(hex[i]);
    if (v < 0) {
      return fail("Invalid character '" + std::string(1, hex[i]) + "' at position " +
                  std::to_string(i));
    }
    // An even position sets the high half and the next one adds the low half: "a7" stores 0xa0,
    // then 0xa0 | 7 = 0xa7.
    out.data()[i / 2] = static_cast<std::uint8_t>(i % 2 == 0 ? v << 4 : out.data()[i / 2] | v);
  }
  return out;
}

}  // namespace kestry::auth
