// The operating system's store of secrets: entries named by a service and an account, each
// holding one secret text (a wrapped key's material). There is no plain-file fall-back: without
// a store the vault's enrolments that need one fail and say so.
//
// `available` never blocks (the first question starts a probe and answers from what is known);
// `read`, `write` and `remove` may wait on the store and belong on the blocking pool. Without a
// store they fail at once with `kCredentialStoreUnavailable`.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::platform {

inline constexpr const char* kCredentialStoreUnavailable =
    "The system credential store (Secret Service) is not available";

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual bool available() = 0;
  // The secret of the entry, or none when there is no such entry.
  virtual Result<std::optional<SecretString>> read(const std::string& service,
                                                   const std::string& account) = 0;
  // Creates or replaces the entry.
  virtual Status write(const std::string& service, const std::string& account,
                       const SecretString& secret) = 0;
  // A missing entry counts as removed.
  virtual Status remove(const std::string& service, const std::string& account) = 0;
};

}  // namespace kestry::platform
