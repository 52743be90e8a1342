// Sets up a vault for a workspace and unlocks it the way the vault's set-up and unlock commands
// will once they exist: the metadata (both copies) gets a password envelope around a fresh
// master key, and that key becomes the active one for the workspace. The vault's answers to the
// database layer are installed, so the next open of the workspace loads it into memory.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_state.h"
#include "auth/master_key.h"
#include "auth/password_envelope.h"
#include "auth/vault_metadata.h"
#include "auth/vault_seams.h"

namespace kestry::test {

// Cheap derivation costs: the tests are about what is sealed, not how hard it is to guess.
inline constexpr auth::Argon2Params kTestArgon2Params{64, 1, 4};

// A copy of the master key, to unlock again after a lock; nothing when the set-up failed.
inline std::optional<auth::MasterKey> set_up_and_unlock_vault(
    auth::AuthState& auth, const std::string& workspace,
    std::string_view password = "correct horse battery") {
  auth::install_vault_seams();
  auto key = auth::generate_master_key();
  auth::WorkspaceMetadata metadata = auth::default_vault_metadata();
  auto envelope = key ? auth::seal_password_envelope(*key, password, kTestArgon2Params)
                      : Result<auth::PasswordEnvelope>(key.error());
  EXPECT_TRUE(envelope) << envelope.message();
  if (!envelope) return std::nullopt;
  metadata.password_envelope = std::move(*envelope);
  if (auto saved = auth::save_vault_metadata(metadata, workspace); !saved) {
    ADD_FAILURE() << saved.message();
    return std::nullopt;
  }
  auth.set_active_master_key(key->copy(), workspace);
  return std::move(*key);
}

}  // namespace kestry::test
