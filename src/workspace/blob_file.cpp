/*
 * Turns a text into the bytes of a blob file and back, with the flag byte deciding whether the
 * payload goes through AES-GCM or is copied as it is.
 */
#include "workspace/blob_file.h"

#include <cstdint>

#include "common/aes_gcm.h"
#include "workspace/blob_format.h"

namespace kestry::workspace {

// The nonce is written at the cipher's size and read back at the format's size, so the two must
// agree or the payload would not start at offset 17.
static_assert(kBlobNonceSize == kAesGcmNonceSize);

Result<std::string> encode_blob_file(std::string_view content, const SecretBytes* key) {
  std::string file(kBlobMagic);
  if (key == nullptr) {
    file.push_back(static_cast<char>(kBlobFlagPlain));
    // Zero bytes fill the nonce field so that the payload starts at the same offset in both forms.
    file.append(kBlobNonceSize, '\0');
    file.append(content);
    return file;
  }
  auto sealed = aes_gcm_encrypt(key->span(), content);
  if (!sealed) return sealed.error();
  file.reserve(kBlobHeaderSize + sealed->ciphertext.size());
  file.push_back(static_cast<char>(kBlobFlagSealed));
  file.append(reinterpret_cast<const char*>(sealed->nonce.data()), sealed->nonce.size());
  file.append(sealed->ciphertext);
  return file;
}

Result<std::string> decode_blob_file(std::string_view file, const SecretBytes* key) {
  if (file.size() < kBlobHeaderSize) return fail("Blob file is truncated or corrupted");
  if (file.substr(0, kBlobMagic.size()) != kBlobMagic)
    return fail("Invalid blob file header magic");
  const std::string_view payload = file.substr(kBlobHeaderSize);
  // A plain file never touches `key`, so callers may pass one without knowing the form.
  if (static_cast<std::uint8_t>(file[kBlobFlagOffset]) != kBlobFlagSealed)
    return std::string(payload);
  if (key == nullptr) return fail("Cannot decrypt blob: workspace is locked");
  // The size check above guarantees that bytes 5 to 16 exist.
  const auto* nonce = reinterpret_cast<const std::uint8_t*>(file.data() + kBlobNonceOffset);
  auto opened = aes_gcm_decrypt(key->span(), payload, {nonce, kBlobNonceSize});
  if (!opened) return opened.error();
  // The self-wiping buffer is cleared when `opened` goes; the caller owns the copy.
  return std::string(reinterpret_cast<const char*>(opened->data()), opened->size());
}

bool has_magic_and_flag(std::string_view file, std::uint8_t flag) {
  // The size test comes first because it makes reading byte 4 valid; a bare four-byte magic gives
  // false.
  return file.size() > kBlobFlagOffset && file.substr(0, kBlobMagic.size()) == kBlobMagic &&
         static_cast<std::uint8_t>(file[kBlobFlagOffset]) == flag;
}

}  // namespace kestry::workspace
