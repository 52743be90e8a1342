// The credential store over the desktop's Secret Service (org.freedesktop.secrets on the session
// bus, through libsecret): one item per service and account, in the default collection.
//
// A session without a bus is known at once (no bus address and no bus socket in the runtime
// folder), so nothing ever waits on a bus that cannot come; GLib's fall-back of launching a bus
// is never reached. With a bus, the first `available` starts a probe on a thread of its own and
// answers false until the probe says otherwise.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/credential_store.h"

namespace kestry::platform::linux {

class SecretServiceStore final : public CredentialStore {
 public:
  SecretServiceStore();
  bool available() override;
  Result<std::optional<SecretString>> read(const std::string& service,
                                           const std::string& account) override;
  Status write(const std::string& service, const std::string& account,
               const SecretString& secret) override;
  Status remove(const std::string& service, const std::string& account) override;

 private:
  enum Probe : int { not_started, running, present, absent };
  // Shared with a probe thread that may outlive the store.
  std::shared_ptr<std::atomic<int>> probe_;
  bool unusable();
};

// Whether this process has a session bus to talk to: a bus address in the environment, or the
// bus socket of the user's runtime folder.
bool session_bus_reachable();

}  // namespace kestry::platform::linux
