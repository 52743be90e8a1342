// The vault's status, lock and availability commands through the dispatcher.
#include <gtest/gtest.h>

#include <string>

#include "auth/master_key.h"
#include "auth/password_envelope.h"
#include "auth/vault_metadata.h"
#include "auth/vault_seams.h"
#include "db/master_key_cell.h"
#include "support/workspace_commands.h"

namespace kestry::app {
namespace {

// Tests here may leave a vault unlocked, so the teardown wipes the key in the auth state while the
// app behind `h_` still exists, and then takes out the key cell, so that no key reaches the next
// test.
class VaultCommands : public test::WorkspaceCommands {
 protected:
  void TearDown() override {
    h_.app.handle().state.auth.wipe_master_keys();
    db::install_master_key_cell(nullptr);
    WorkspaceCommands::TearDown();
  }
};

TEST_F(VaultCommands, StatusAndLockOfAPlainAndASealedWorkspace) {
  const auto root = make_workspace();
  // All four commands answer with the same status object. Locking a workspace without a vault is
  // not an error: it reports `isLocked` false, since there is nothing to lock.
  for (const std::string name :
       {"check_vault_status", "check_workspace_status", "lock_vault", "lock_workspace"}) {
    const Json status = value(name);
    EXPECT_EQ(status["isSetup"], false) << name;
    EXPECT_EQ(status["isLocked"], false) << name;
  }
  EXPECT_EQ(call("is_passkey_available"), "ok true");
  EXPECT_EQ(call("is_biometrics_available"), "ok false");

  auth::install_vault_seams();
  auto key = auth::generate_master_key();
  ASSERT_TRUE(key);
  auth::WorkspaceMetadata m = auth::default_vault_metadata();
  // The record is built and saved by hand instead of through a set-up command, so no key becomes
  // active. A record on disk with no active key is what the status then reports as locked.
  m.password_envelope = *auth::seal_password_envelope(*key, "pw", {64, 1, 4});
  ASSERT_TRUE(auth::save_vault_metadata(m, root.string()));
  EXPECT_EQ(value("check_workspace_status")["isLocked"], true);

  h_.app.handle().state.auth.set_active_master_key(key->copy(), root.string());
  EXPECT_EQ(value("check_vault_status")["isLocked"], false);
  EXPECT_TRUE(db::get_active_master_key());
  EXPECT_EQ(value("lock_workspace")["isLocked"], true);
  // The lock has to empty the key that the database layer sees as well as change the reported
  // status.
  EXPECT_FALSE(db::get_active_master_key());
  EXPECT_TRUE(db::is_vault_locked(root.string()));
}

TEST_F(VaultCommands, APresencePromptNeedsAVerifier) {
  EXPECT_EQ(call("verify_biometric_prompt"),
            "error Platform biometrics are not configured or available on this machine");
  // Without a verifier the command fails before it prompts, so the fake has recorded no reason.
  EXPECT_TRUE(h_.fakes.biometrics.reasons().empty());
  h_.fakes.biometrics.set_available(true);
  EXPECT_EQ(call("verify_biometric_prompt", Json{{"reason", "Unlock"}}), "ok true");
  EXPECT_EQ(call("verify_biometric_prompt"), "ok true");
  // Two successful calls leave two reasons, in order: the one passed in, then the default text for
  // the call without one.
  EXPECT_EQ(h_.fakes.biometrics.reasons(),
            (std::vector<std::string>{"Unlock",
                                      "Confirm your identity to enable biometric security for "
                                      "Kestry"}));
}

}  // namespace
}  // namespace kestry::app
