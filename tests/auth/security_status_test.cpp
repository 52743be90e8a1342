/*
 * Checks how the security status is put together from three sources: the saved vault record, the
 * live AuthState, and the caller's word on whether biometrics are available. The first test covers
 * workspaces that secure nothing. The second takes one vault from locked to unlocked and back,
 * watching the status, the database layer's view through the installed seams, and the log text
 * side by side.
 */
#include "auth/security_status.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "auth/password_envelope.h"
#include "auth/vault_metadata.h"
#include "auth/vault_seams.h"
#include "db/master_key_cell.h"
#include "db/vault_setup.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace kestry::auth {
namespace {

// Gives each test its own folder, clock and AuthState, and undoes the process-wide state they
// touch.
class SecurityStatusTest : public testing::Test {
 protected:
  void TearDown() override {
    // The active key and the two database hooks outlive the fixture, so they are cleared here;
    // otherwise the next test would start with this one's key and hooks.
    auth_.wipe_master_keys();
    db::install_master_key_cell(nullptr);
    db::install_vault_setup(nullptr);
  }
  void save(const WorkspaceMetadata& m) { ASSERT_TRUE(save_vault_metadata(m, workspace_)); }

  test::TempDir dir_;
  std::string workspace_ = dir_.path().string();
  kestry::test::ManualClock clock_;
  // Takes clock_ by reference, so it must stay declared after it: members are built in order and
  // destroyed in reverse.
  AuthState auth_{clock_};
};

TEST_F(SecurityStatusTest, WithoutARecordAndWithOneThatSecuresNothing) {
  const SecurityStatus plain = build_security_status(auth_, workspace_, false);
  // With no record saved, the status equals a default-constructed one, so the defaults of
  // SecurityStatus are part of what is tested.
  EXPECT_EQ(plain, SecurityStatus{});
  EXPECT_EQ(dump_json(to_json(plain)),
            R"({"isSetup":false,"isLocked":false,"authMode":"single",)"
            R"("selectedAuthTypes":["password"],"hasPassword":false,"hasBiometrics":false,)"
            R"("hasPasskey":false,"biometricsAvailable":false,"passkeyAvailable":true,)"
            R"("lockOnLaunch":true,"autoLockMinutes":15,"failedAttempts":0,)"
            R"("remainingLockoutSeconds":0,"isStep1Ready":false})");

  WorkspaceMetadata m = default_vault_metadata();
  // The envelope exists but is disabled. It neither sets up the vault nor counts as biometrics,
  // while biometrics_available below simply follows the argument.
  m.biometric_envelope = BiometricEnvelope{false, "kestry-vault", "mek-biometric", {}, {}};
  m.auto_lock_minutes = 7;
  save(m);
  const SecurityStatus disabled = build_security_status(auth_, workspace_, true);
  EXPECT_FALSE(disabled.is_setup);
  EXPECT_FALSE(disabled.is_locked);
  EXPECT_FALSE(disabled.has_biometrics);
  EXPECT_TRUE(disabled.biometrics_available);
  EXPECT_EQ(disabled.auto_lock_minutes, 7u);
}

TEST_F(SecurityStatusTest, AVaultIsLockedUntilItsKeyIsHeldAndLockingKeepsTheCount) {
  WorkspaceMetadata m = default_vault_metadata();
  auto key = generate_master_key();
  ASSERT_TRUE(key);
  m.password_envelope = *seal_password_envelope(*key, "pw", {64, 1, 4});
  m.auth_mode = "two_step";
  m.selected_auth_types = {"password", "passkey"};
  m.passkey_envelope = PasskeyEnvelope{true, "kestry.local", "", "", "", std::nullopt};
  save(m);
  // Connects the database layer to the vault state. It has to come before the db:: calls below,
  // which get their answers through these hooks.
  install_vault_seams();

  SecurityStatus s = build_security_status(auth_, workspace_, false);
  EXPECT_TRUE(s.is_setup && s.is_locked && s.has_password && s.has_passkey);
  EXPECT_EQ(s.auth_mode, "two_step");
  EXPECT_EQ(s.selected_auth_types, m.selected_auth_types);
  EXPECT_TRUE(db::is_vault_locked(workspace_));

  // Four failures start a 30-second lockout. The clock does not move in this test, so the full 30
  // seconds are still reported at the end.
  for (int i = 0; i < 4; ++i) (void)auth_.record_failed_attempt();
  (void)auth_.issue_step_token();
  auth_.set_active_master_key(key->copy(), workspace_);
  s = build_security_status(auth_, workspace_, false);
  // Holding the key is what unlocks the vault. The failure count and the running lockout are
  // reported on their own and do not make it locked.
  EXPECT_FALSE(s.is_locked);
  EXPECT_EQ(s.failed_attempts, 4u);
  EXPECT_EQ(s.remaining_lockout_seconds, 30u);
  EXPECT_TRUE(s.is_step1_ready);
  EXPECT_FALSE(db::is_vault_locked(workspace_));
  ASSERT_TRUE(db::get_active_master_key());

  std::ostringstream log;
  s = lock_vault_now(auth_, workspace_, false, log);
  EXPECT_TRUE(s.is_locked);
  // Locking drops the key and the step token but not the failures, so it cannot be used to shorten
  // a lockout.
  EXPECT_EQ(s.failed_attempts, 4u);
  EXPECT_FALSE(s.is_step1_ready);
  EXPECT_FALSE(db::get_active_master_key());
  EXPECT_EQ(log.str(),
            "[Kestry Security | Lock] Locking workspace and wiping active MEK from memory...\n"
            "[Kestry Security | Lock] Workspace locked.\n");

  // Empties the stream so that the comparison below sees the status line alone.
  log.str("");
  (void)check_security_status(auth_, workspace_, false, log);
  EXPECT_EQ(log.str(),
            "[Kestry Security | Status] isSetup=true, isLocked=true, authMode='two_step', "
            "authTypes=[\"password\", \"passkey\"], hasBio=false, bioAvail=false, "
            "failedAttempts=4, remainingLockout=30\n");
}

}  // namespace
}  // namespace kestry::auth
