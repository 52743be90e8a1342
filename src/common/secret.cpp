/*
 * Keeps secret bytes in heap blocks that have one owner and are overwritten before they are freed.
 * Blocks come from allocate_zeroed and end in wipe_and_free, which SecretBytes reaches through
 * clear(); destruction, move assignment and resize rely on that path. SecretString stores its text
 * in a SecretBytes.
 */
#include "common/secret.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace kestry {
namespace {

std::atomic<SecretReleaseObserver> g_release_observer{nullptr};

std::uint8_t* allocate_zeroed(std::size_t size) {
  // An empty buffer is a null pointer, which wipe_and_free skips.
  if (size == 0) return nullptr;
  std::uint8_t* storage = std::allocator<std::uint8_t>().allocate(size);
  std::fill_n(storage, size, std::uint8_t{0});
  return storage;
}

void wipe_and_free(std::uint8_t* storage, std::size_t size) noexcept {
  if (storage == nullptr) return;
  // OPENSSL_cleanse cannot be optimised away the way a memset before free can.
  OPENSSL_cleanse(storage, size);
  if (auto observer = g_release_observer.load()) observer(storage, size);
  std::allocator<std::uint8_t>().deallocate(storage, size);
}

}  // namespace

SecretBytes::SecretBytes(std::size_t size) : data_(allocate_zeroed(size)), size_(size) {}

SecretBytes::SecretBytes(std::span<const std::uint8_t> bytes) : SecretBytes(bytes.size()) {
  std::copy(bytes.begin(), bytes.end(), data_);
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  // Self-assignment would otherwise wipe the very bytes being moved.
  if (this != &other) {
    clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SecretBytes::~SecretBytes() { clear(); }

void SecretBytes::resize(std::size_t size) {
  if (size == size_) return;
  // The new block is filled before the move assignment wipes the old one; if allocation throws,
  // this object is unchanged. Going from 4 bytes to 6 copies 4 and leaves 2 zeros.
  SecretBytes resized(size);
  std::copy_n(data_, std::min(size, size_), resized.data_);
  *this = std::move(resized);
}

void SecretBytes::clear() noexcept {
  // Empties the fields first, so a second clear or the destructor finds null.
  wipe_and_free(std::exchange(data_, nullptr), std::exchange(size_, 0));
}

SecretString::SecretString(std::string_view text)
    : bytes_(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) {}

// The string_view cast selects the copying constructor, so the wipe runs only once the copy
// exists.
SecretString::SecretString(std::string&& text) : SecretString(std::string_view(text)) {
  wipe_string(text);
}

void wipe_string(std::string& text) noexcept {
  // Growing to the capacity never reallocates and makes the whole block part of the string, so
  // the short-string buffer and any slack past the old end are wiped too.
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

void wipe_bytes(std::span<std::uint8_t> bytes) noexcept {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

void set_secret_release_observer_for_tests(SecretReleaseObserver observer) noexcept {
  g_release_observer.store(observer);
}

}  // namespace kestry
