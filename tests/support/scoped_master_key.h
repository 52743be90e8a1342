// Makes a fixed test key the vault's active master key for the life of the object; the default
// answer (no key) comes back when it goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/secret.h"
#include "db/master_key_cell.h"

namespace kestry::test {

// A 32-byte key whose bytes are all `fill`.
inline SecretBytes test_key(std::uint8_t fill) {
  const std::vector<std::uint8_t> bytes(32, fill);
  return SecretBytes(bytes);
}

class ScopedMasterKey {
 public:
  explicit ScopedMasterKey(std::uint8_t fill = 0x5A)
      : key_(std::make_shared<SecretBytes>(test_key(fill))) {
    db::install_master_key_cell(std::make_shared<FixedKey>(key_));
  }
  ~ScopedMasterKey() { db::install_master_key_cell(nullptr); }
  ScopedMasterKey(const ScopedMasterKey&) = delete;
  ScopedMasterKey& operator=(const ScopedMasterKey&) = delete;

  const SecretBytes& key() const { return *key_; }

 private:
  class FixedKey final : public db::MasterKeyCell {
   public:
    explicit FixedKey(std::shared_ptr<SecretBytes> key) : key_(std::move(key)) {}
    std::optional<SecretBytes> active_key() override { return SecretBytes(key_->span()); }

   private:
    std::shared_ptr<SecretBytes> key_;
  };

  std::shared_ptr<SecretBytes> key_;
};

}  // namespace kestry::test
