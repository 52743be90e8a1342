#include "db/vault_image.h"

#include <cstring>

#include "common/aes_gcm.h"

namespace kestry::db {
namespace {

constexpr std::string_view kPlainHeader{"SQLite format 3\0", 16};
constexpr std::size_t kFrameBytes = kAesGcmNonceSize + kAesGcmTagSize;

}  // namespace

bool is_plain_database(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPlainHeader.size() &&
         std::memcmp(bytes.data(), kPlainHeader.data(), kPlainHeader.size()) == 0;
}

void use_rollback_journal(std::span<std::uint8_t> plain) {
  if (plain.size() < 20) return;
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
  const auto body = image.subspan(kAesGcmNonceSize, image.size() - kFrameBytes);
  if (auto opened = aes_gcm_decrypt_in_place(key, body, nonce, tag); !opened) {
    return opened.error();
  }
  return body;
}

}  // namespace kestry::db
