// A credential store in memory, switched off by the script to stand for a session without one.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/credential_store.h"

namespace kestry::platform::fake {

// Keeps secrets in a map keyed by the pair of service and account, behind one mutex. Reading,
// writing and removing first check an atomic flag and fail while it is off.
class MemoryCredentialStore final : public CredentialStore {
 public:
  bool available() override { return available_.load(); }

  Result<std::optional<SecretString>> read(const std::string& service,
                                           const std::string& account) override {
    if (!available()) return fail(kCredentialStoreUnavailable);
    std::lock_guard lock(mutex_);
    const auto found = entries_.find({service, account});
    if (found == entries_.end()) return std::optional<SecretString>();
    // Builds a separate SecretString for the caller while the lock still guards the entry.
    return std::optional<SecretString>(SecretString(found->second.view()));
  }

  Status write(const std::string& service, const std::string& account,
               const SecretString& secret) override {
    if (!available()) return fail(kCredentialStoreUnavailable);
    std::lock_guard lock(mutex_);
    // Overwrites the secret of an existing entry. The pair as key keeps service "a" with account
    // "bc" apart from "ab" with "c".
    entries_.insert_or_assign({service, account}, SecretString(secret.view()));
    return {};
  }

  Status remove(const std::string& service, const std::string& account) override {
    if (!available()) return fail(kCredentialStoreUnavailable);
    std::lock_guard lock(mutex_);
    // Erasing an absent key does nothing, so the answer is success either way.
    entries_.erase({service, account});
    return {};
  }

  // Switching off leaves the entries in place; they can be read again once it is back on.
  void set_available(bool available) { available_.store(available); }

 private:
  std::atomic<bool> available_{true};
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, SecretString> entries_;
};

}  // namespace kestry::platform::fake
