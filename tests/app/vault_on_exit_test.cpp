/*
 * Runs `lock_on_launch_active` over a table of vault records, each built from the default metadata
 * and the envelopes its row asks for. A password envelope counts by being there, a biometric or
 * passkey envelope when it is also enabled, and the lock-on-launch flag must be set besides. A
 * missing record gives false.
 */
#include "app/vault_on_exit.h"

#include <gtest/gtest.h>

#include <optional>

#include "auth/vault_metadata.h"

namespace kestry::app {
namespace {

TEST(VaultOnExit, LockOnLaunchCountsOnlyForAVaultThatIsSetUp) {
  struct Case {
    const char* name;
    bool password, biometric, biometric_enabled, passkey, passkey_enabled, lock_on_launch;
    bool active;
  } cases[] = {
      {"a password, lock on launch", true, false, false, false, false, true, true},
      {"a password, no lock on launch", true, false, false, false, false, false, false},
      {"an enabled biometric envelope", false, true, true, false, false, true, true},
      {"a disabled biometric envelope alone", false, true, false, false, false, true, false},
      {"an enabled passkey envelope", false, false, false, true, true, true, true},
      {"a disabled passkey envelope alone", false, false, false, true, false, true, false},
      {"no envelope", false, false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    auth::WorkspaceMetadata m = auth::default_vault_metadata();
    m.lock_on_launch = c.lock_on_launch;
    if (c.password) m.password_envelope.emplace();
    // `emplace` returns the new envelope, so its flag is set in the same statement. The enabled
    // column means nothing in a row without that envelope.
    if (c.biometric) m.biometric_envelope.emplace().enabled = c.biometric_enabled;
    if (c.passkey) m.passkey_envelope.emplace().enabled = c.passkey_enabled;
    EXPECT_EQ(lock_on_launch_active(m), c.active) << c.name;
  }
  EXPECT_FALSE(lock_on_launch_active(std::nullopt));
}

}  // namespace
}  // namespace kestry::app
