/*
 * Tells plain SQLite files from sealed ones and converts between the two in memory. A sealed image
 * is nonce, ciphertext and tag in a row, which seal_database_image lays down and
 * open_database_image_in_place takes apart again. Nothing in it marks it as sealed: a non-empty
 * file without the SQLite header is taken for one, and it takes decryption with the key to show
 * whether it truly is.
 */
#include "db/vault_image.h"

#include <array>
#include <cstring>
#include <fstream>

#include "common/aes_gcm.h"
#include "common/atomic_file.h"

namespace kestry::db {
namespace {

// The length is given because the header's sixteenth byte is the NUL, where a view built from the
// bare literal would stop.
constexpr std::string_view kPlainHeader{"SQLite format 3\0", 16};
constexpr std::size_t kFrameBytes = kAesGcmNonceSize + kAesGcmTagSize;

}  // namespace

bool is_plain_database(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPlainHeader.size() &&
         std::memcmp(bytes.data(), kPlainHeader.data(), kPlainHeader.size()) == 0;
}

bool holds_sealed_database(const std::filesystem::path& path) {
  std::error_code ec;
  // What cannot be looked at counts as sealed: the caller is about to seal over it.
  if (!std::filesystem::exists(path, ec)) return static_cast<bool>(ec);
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return true;
  if (size == 0) return false;
  std::ifstream in(path, std::ios::binary);
  std::array<char, kPlainHeader.size()> header{};
  in.read(header.data(), header.size());
  // A file shorter than the header reaches eof and goes on to the comparison, where its 10 bytes,
  // say, differ from the 16 and make it sealed; other read errors, a failed open among them, count
  // as sealed at once.
  if (!in && !in.eof()) return true;
  return std::string_view(header.data(), static_cast<std::size_t>(in.gcount())) != kPlainHeader;
}

std::filesystem::path database_sibling(const std::filesystem::path& file,
                                       const std::string& extension) {
  // For kestry.db, the extension db-wal gives kestry.db-wal: the old extension goes and the dot is
  // added.
  std::filesystem::path sibling = file;
  return sibling.replace_extension(extension);
}

Result<SecretBytes> read_database_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail("Failed to read database file: " + describe_os_error(ec));
  SecretBytes bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return fail("Failed to read database file: the file could not be read whole");
  return bytes;
}

bool sealed_image_opens(const std::filesystem::path& path, std::span<const std::uint8_t> key) {
  if (!holds_sealed_database(path)) return false;
  auto image = read_database_file(path);
  return image && open_database_image_in_place(key, image->span());
}

void use_rollback_journal(std::span<std::uint8_t> plain) {
  if (plain.size() < 20) return;
  // Bytes 18 and 19 of the SQLite header are the write and read versions, 2 for WAL and 1 for the
  // rollback journal; a memory database cannot use WAL.
  for (const std::size_t at : {std::size_t{18}, std::size_t{19}}) {
    if (plain[at] == 2) plain[at] = 1;
  }
}

Result<std::string> seal_database_image(std::span<const std::uint8_t> key, std::string_view plain) {
  auto sealed = aes_gcm_encrypt(key, plain);
  if (!sealed) return sealed.error();
  std::string image;
  image.reserve(kAesGcmNonceSize + sealed->ciphertext.size());
  image.append(reinterpret_cast<const char*>(sealed->nonce.data()), sealed->nonce.size());
  image.append(sealed->ciphertext);
  return image;
}

Result<std::span<std::uint8_t>> open_database_image_in_place(std::span<const std::uint8_t> key,
                                                             std::span<std::uint8_t> image) {
  if (image.size() < kFrameBytes) return fail(kImageTooShortMessage);
  const auto nonce = image.first(kAesGcmNonceSize);
  const auto tag = image.last(kAesGcmTagSize);
  // The size check above keeps this subtraction from wrapping. An image of exactly kFrameBytes has
  // an empty body, and the returned span points into the caller's buffer.
  const auto body = image.subspan(kAesGcmNonceSize, image.size() - kFrameBytes);
  if (auto opened = aes_gcm_decrypt_in_place(key, body, nonce, tag); !opened) {
    return opened.error();
  }
  return body;
}

}  // namespace kestry::db
