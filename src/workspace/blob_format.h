// Blob files: the on-disk form of texts moved out of page content (inline images).
//
// One file per distinct text, in the workspace's .kestry/blobs folder, named by the SHA-256 of
// the text's UTF-8 bytes as 64 lower-case hexadecimal digits followed by ".blob". The same text
// always lands in the same file. Page content, image rows and sync operations refer to a file by
// the text "blob_ref:" followed by those 64 digits.
//
//   offset  size  field
//   0       4     magic: the ASCII letters "KYBL"
//   4       1     flag: 1 = sealed, 0 = plain; readers take any other value as plain, writers
//                 write only 0 or 1
//   5       12    nonce of the seal; twelve zero bytes in a plain file
//   17      rest  sealed: the AES-256-GCM ciphertext of the text with its 16-byte tag appended,
//                 under the vault's master key, the nonce above and no associated data;
//                 plain: the text's bytes
//
// The header is 17 bytes, so the plain file of an empty text is exactly 17 bytes long. Every
// sealing draws a fresh nonce: the same text sealed twice gives different files.
//
// A file is replaced only through a temporary sibling (written, flushed, renamed over the file,
// the folder flushed: common/atomic_file.h), so a crash leaves the old file or the new one. A
// file that arrives half-copied by a file-syncing service is recognised because its content no
// longer hashes to its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestry::workspace {

inline constexpr std::string_view kBlobMagic = "KYBL";
inline constexpr std::size_t kBlobFlagOffset = 4;
inline constexpr std::size_t kBlobNonceOffset = 5;
inline constexpr std::size_t kBlobNonceSize = 12;
inline constexpr std::size_t kBlobHeaderSize = 17;
inline constexpr std::uint8_t kBlobFlagPlain = 0;
inline constexpr std::uint8_t kBlobFlagSealed = 1;

inline constexpr std::string_view kBlobRefPrefix = "blob_ref:";
inline constexpr std::size_t kBlobDigestLength = 64;
inline constexpr std::string_view kBlobFileExtension = ".blob";

}  // namespace kestry::workspace
