// Encoding and decoding of one blob file (format in blob_format.h).
//
// Thread-safety: pure functions; may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::workspace {

// The file bytes for `content`: sealed under `key` when one is given (a fresh nonce each time),
// else plain. Fails only when sealing fails ("AES-256-GCM encryption failed: <cause>").
Result<std::string> encode_blob_file(std::string_view content, const SecretBytes* key);

// The content held by `file`. Tests, in this order: 16 bytes or fewer "Blob file is truncated or
// corrupted"; other first four bytes than "KYBL" "Invalid blob file header magic"; a flag other
// than 1 gives the bytes from offset 17 on; a sealed file without a key "Cannot decrypt blob:
// workspace is locked"; a seal the key does not open "Decryption failed: incorrect credential or
// corrupted ciphertext".
Result<std::string> decode_blob_file(std::string_view file, const SecretBytes* key);

// True when `file` starts with the magic and its flag byte is exactly `flag`.
bool has_magic_and_flag(std::string_view file, std::uint8_t flag);

}  // namespace kestry::workspace
