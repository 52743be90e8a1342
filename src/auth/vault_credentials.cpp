/*
 * Turns secret bytes into hexadecimal text and back, ignoring white space around the text when
 * decoding.
 */
#include "auth/vault_credentials.h"

#include "auth/hex_text.h"
#include "common/unicode.h"

namespace kestry::auth {

Result<SecretBytes> decode_credential_text(std::string_view text) {
  return from_hex(trim_unicode_view(text));
}

SecretString credential_text(std::span<const std::uint8_t> bytes) {
  std::string hex = to_hex(bytes);
  return SecretString(std::move(hex));
}

}  // namespace kestry::auth
