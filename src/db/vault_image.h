// The encrypted database image: what `kestry.db` holds while a vault is set up.
//
//   offset 0        12 bytes  nonce, fresh for every write
//   offset 12       n bytes   AES-256-GCM ciphertext of the plain image (a whole SQLite file)
//   offset 12 + n   16 bytes  authentication tag
//
// No associated data; the key is the vault's master key. A file that starts with SQLite's own
// 16-byte header is a plain database, not an image.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::db {

inline constexpr const char* kImageTooShortMessage =
    "Encrypted database file corrupted or too short";

// Starts with "SQLite format 3" and its terminating zero byte.
bool is_plain_database(std::span<const std::uint8_t> bytes);

// The file at `path` holds something other than a plain database: an image, or bytes that no
// plain open would read. A missing or empty file does not; one that cannot be read does.
bool holds_sealed_database(const std::filesystem::path& path);

// The file beside the database file `file` with `extension` in place of its own ("db-wal").
std::filesystem::path database_sibling(const std::filesystem::path& file,
                                       const std::string& extension);

// The whole file in a self-wiping buffer; fails with "Failed to read database file: <why>".
Result<SecretBytes> read_database_file(const std::filesystem::path& path);

// The file at `path` is an image that `key` opens (read whole, opened, wiped).
bool sealed_image_opens(const std::filesystem::path& path, std::span<const std::uint8_t> key);

// An image written in WAL mode would make SQLite look for a log that a database in memory cannot
// have: the file format versions (bytes 18 and 19) go from 2 back to the rollback journal's 1.
void use_rollback_journal(std::span<std::uint8_t> plain);

// Nonce, ciphertext and tag of `plain` under the 32-byte `key`.
Result<std::string> seal_database_image(std::span<const std::uint8_t> key, std::string_view plain);

// Decrypts `image` where it lies and answers the plain image inside it (from byte 12, 28 bytes
// shorter than the image). Fails with `kImageTooShortMessage` for 27 bytes or fewer, or with
// the cipher's "Decryption failed: ..." text, and then leaves `image` unchanged.
Result<std::span<std::uint8_t>> open_database_image_in_place(std::span<const std::uint8_t> key,
                                                             std::span<std::uint8_t> image);

}  // namespace kestry::db
