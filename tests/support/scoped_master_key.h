// Makes a fixed test key the vault's active master key for the life of the object; the default
// answer (no key) comes back when it goes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/secret.h"
#include "workspace/vault_key.h"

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
    workspace::set_master_key_provider(
        [key = key_]() -> std::optional<SecretBytes> { return SecretBytes(key->span()); });
  }
  ~ScopedMasterKey() { workspace::set_master_key_provider({}); }
  ScopedMasterKey(const ScopedMasterKey&) = delete;
  ScopedMasterKey& operator=(const ScopedMasterKey&) = delete;

  const SecretBytes& key() const { return *key_; }

 private:
  std::shared_ptr<SecretBytes> key_;
};

}  // namespace kestry::test
