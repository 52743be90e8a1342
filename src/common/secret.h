// Buffers for secrets (keys, passwords, plaintext database images) that overwrite themselves
// with zeros before their memory goes back to the allocator.
//
// `SecretBytes` owns exactly `size()` bytes. It can be moved, never copied: a move hands the
// storage over (the source is left empty, so no second copy exists), and every release of
// storage wipes it first: destruction, move-assignment over a held buffer, `resize` (which always
// moves to new storage of the exact size) and `clear`. Copy a secret explicitly with
// `SecretBytes(other.span())`.
//
// `SecretString` is the same for text (a master password); `wipe_string` clears a std::string
// that held a secret before it is dropped.
//
// Thread-safety: a plain value type; distinct objects may be used from distinct threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestry {

class SecretBytes {
 public:
  SecretBytes() noexcept = default;
  // `size` zero bytes.
  explicit SecretBytes(std::size_t size);
  // A copy of `bytes`.
  explicit SecretBytes(std::span<const std::uint8_t> bytes);
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes();

  std::uint8_t* data() noexcept { return data_; }
  const std::uint8_t* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::span<std::uint8_t> span() noexcept { return {data_, size_}; }
  std::span<const std::uint8_t> span() const noexcept { return {data_, size_}; }

  // Keeps the first min(size, size()) bytes, the rest zero; the old storage is wiped.
  void resize(std::size_t size);
  // Wipes and frees the storage.
  void clear() noexcept;

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string_view text);
  // Takes the text and wipes `text`, so the caller's copy does not outlive this one.
  explicit SecretString(std::string&& text);

  std::string_view view() const noexcept {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }
  std::size_t size() const noexcept { return bytes_.size(); }
  bool empty() const noexcept { return bytes_.empty(); }
  void clear() noexcept { bytes_.clear(); }

 private:
  SecretBytes bytes_;
};

// Overwrites every byte of the string's storage (its whole capacity) and empties it.
void wipe_string(std::string& text) noexcept;

// Overwrites storage this type does not own (SQLite's copy of a plain database) with zeros, in a
// way the compiler cannot drop as a dead store.
void wipe_bytes(std::span<std::uint8_t> bytes) noexcept;

// Tests only: `observer` sees each storage block of a SecretBytes just before it is freed, after
// it has been wiped. Null removes it. Process-wide.
using SecretReleaseObserver = void (*)(const std::uint8_t* storage, std::size_t size);
void set_secret_release_observer_for_tests(SecretReleaseObserver observer) noexcept;

}  // namespace kestry
