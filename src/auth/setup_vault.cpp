/*
 * Puts a workspace under a vault in a fixed order: check the chosen methods, pick the master key,
 * wrap it for each method, save the record, make the key active, then load the database and seal
 * the files. `write_vault_record` does everything up to the save and returns the key, which
 * `setup_vault_security` then activates. The save divides the failures: before it the stored
 * record is unchanged, after it the vault counts as set up and the error says so.
 */
#include "auth/setup_vault.h"

#include <algorithm>
#include <iostream>

#include "auth/biometric_key.h"
#include "auth/passkey_key.h"
#include "auth/passkey_method.h"
#include "auth/passkey_users.h"
#include "auth/password_envelope.h"
#include "auth/vault_credentials.h"
#include "common/unicode.h"
#include "db/vault_file_sealing.h"
#include "db/vault_image.h"
#include "db/vault_load.h"
#include "db/workspace_location.h"

namespace kestry::auth {
namespace {

constexpr const char* kPrefix = "[Kestry Security | Vault Setup] ";
constexpr const char* kBar =
    "[Kestry Security | Vault Setup] ========================================";

bool chosen(const std::vector<std::string>& types, const char* method) {
  return std::find(types.begin(), types.end(), method) != types.end();
}

std::string list_text(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += "\"" + texts[i] + "\"";
  }
  return out + "]";
}

// The methods' own rules, before anything is derived or written.
Status check_methods(const SetupVaultPayload& payload) {
  if (payload.auth_types.empty()) {
    std::clog << kPrefix << "ERROR: No authentication methods provided" << std::endl;
    return fail("Please select at least one authentication method");
  }
  for (const std::string& type : payload.auth_types) {
    if (type != "password" && type != "biometrics" && type != "passkey") {
      std::clog << kPrefix << "ERROR: Unknown authentication method" << std::endl;
      return fail("Unknown authentication method: \"" + type + "\"");
    }
  }
  // Outside "two_step" one known method is enough.
  if (payload.auth_mode != "two_step") return {};
  // Looks for a method other than the password instead of counting entries: {"password",
  // "password"} has two entries but no second method, and is refused.
  const bool second =
      chosen(payload.auth_types, "biometrics") || chosen(payload.auth_types, "passkey");
  if (!chosen(payload.auth_types, "password") || !second) {
    std::clog << kPrefix << "ERROR: Two-step authentication requires >= 2 methods" << std::endl;
    return fail(
        "Two-step authentication requires at least two authentication methods: the master "
        "password and a second one");
  }
  return {};
}

// The key to wrap: the unlocked vault's own when one is set up, else a new one.
Result<MasterKey> key_to_wrap(VaultContext& vault, const std::optional<WorkspaceMetadata>& record) {
  // Over a configured vault only the session's key will do. A fresh key could not open what is
  // already sealed under the old one.
  if (record && is_configured(*record)) {
    if (auto session = vault.auth.get_session_master_key(vault.workspace))
      return std::move(*session);
    return fail("The vault is locked: unlock it before setting it up again");
  }
  // Reached when there is no record or it is not configured. A sealed database then means its key
  // is unknown here, so generating a new one is refused.
  if (db::holds_sealed_database(db::workspace_db_path(vault.workspace))) {
    return fail(
        "The workspace database is sealed, but no vault record opens it: set-up would seal "
        "over data that no key opens");
  }
  return generate_master_key();
}

// Wipes the master password on every way out of `write_vault_record`, early error returns
// included.
struct Password {
  std::string text;
  ~Password() { wipe_string(text); }
};

// Steps 2 to 5: the key, the envelopes, the record.
Result<MasterKey> write_vault_record(VaultContext& vault, SetupVaultPayload& payload) {
  vault.log << kPrefix
            << "[Step 2/6] Generating cryptographically secure 256-bit Master Encryption Key "
               "(MEK)..."
            << std::endl;
  // A missing password becomes an empty one. That matters only when "password" is chosen, where
  // the check for an empty password refuses it.
  Password password{std::move(payload.master_password).value_or("")};
  payload.master_password.reset();
  std::optional<WorkspaceMetadata> existing = load_vault_metadata(vault.workspace);
  auto key = key_to_wrap(vault, existing);
  if (!key) return key.error();
  // Must be worked out before `existing` is moved into `record` on the next statement.
  const bool drops_passkey =
      existing && existing->passkey_envelope && !chosen(payload.auth_types, "passkey");
  // Starting from the existing record carries over whatever fields set-up does not assign below.
  WorkspaceMetadata record = existing ? std::move(*existing) : default_vault_metadata();
  record.auth_mode = payload.auth_mode;
  record.selected_auth_types = payload.auth_types;
  // An absent setting takes the default, not the existing record's value: setting up again without
  // a minutes value turns a stored 30 into 15.
  record.lock_on_launch = payload.lock_on_launch.value_or(true);
  record.auto_lock_minutes = payload.auto_lock_minutes.value_or(15);

  // Each envelope is cleared before its method is looked at, so a method left out this time does
  // not stay in the record.
  record.password_envelope.reset();
  if (chosen(payload.auth_types, "password")) {
    vault.log << kPrefix
              << "[Step 3/6] Encrypting MEK with Argon2id-derived Password Key Encryption Key..."
              << std::endl;
    const std::string_view trimmed = trim_unicode_view(password.text);
    if (trimmed.empty()) return fail("Master password cannot be empty");
    if (trimmed.size() > kMaxPasswordBytes) {
      return fail("Master password exceeds maximum allowed length");
    }
    auto envelope = seal_password_envelope(*key, trimmed);
    if (!envelope) return envelope.error();
    record.password_envelope = std::move(*envelope);
    vault.log << kPrefix << "Password envelope encrypted successfully." << std::endl;
  }

  record.biometric_envelope.reset();
  if (chosen(payload.auth_types, "biometrics")) {
    vault.log << kPrefix << "[Step 4/6] Enrolling MEK into OS Platform Biometrics..." << std::endl;
    if (!vault.biometrics.available()) {
      return fail("Platform biometrics are not available on this system");
    }
    // The envelope below stores this same account name, so the record points to the entry the key
    // was enrolled under.
    const std::string account = biometric_account_name(vault.workspace);
    if (auto enrolled =
            enroll_biometric_key(vault.biometrics, vault.credentials, *key, account, vault.log);
        !enrolled) {
      return enrolled.error();
    }
    record.biometric_envelope =
        BiometricEnvelope{true, kVaultCredentialService, account, std::nullopt, std::nullopt};
    vault.log << kPrefix << "Biometric envelope configured." << std::endl;
  }

  record.passkey_envelope.reset();
  if (chosen(payload.auth_types, "passkey")) {
    vault.log << kPrefix << "Setting up Passkey envelope..." << std::endl;
    auto envelope = enroll_passkey(vault.credentials, *key);
    if (!envelope) return envelope.error();
    // The workspace is listed as a user of the passkey seed before the record is saved, so no
    // saved record relies on the seed while its workspace is unlisted.
    if (auto listed = add_passkey_user(vault.workspace); !listed) return listed.error();
    record.passkey_envelope = std::move(*envelope);
  }

  vault.log << kPrefix << "[Step 5/6] Writing vault metadata to persistent storage..." << std::endl;
  // The only write of the record, made once every chosen method has its envelope; a failure above
  // leaves the stored record as it was.
  if (auto saved = save_vault_metadata(record, vault.workspace); !saved) return saved.error();
  // Only once no saved record holds the old passkey envelope may its seed go.
  if (drops_passkey) release_passkey_seed(vault);
  return key;
}

}  // namespace

SetupVaultPayload simple_setup_payload(VaultContext& vault, std::string master_password,
                                       bool enable_biometrics) {
  vault.log << "[Kestry Security | Setup] Simple setup invoked (enable_biometrics="
            << (enable_biometrics ? "true" : "false") << ")" << std::endl;
  SetupVaultPayload payload;
  payload.auth_mode = "single";
  payload.auth_types = {"password"};
  // An unavailable verifier is passed over here without an error, whereas a payload that names
  // "biometrics" itself fails in `write_vault_record`.
  if (enable_biometrics && vault.biometrics.available()) payload.auth_types.push_back("biometrics");
  payload.master_password = std::move(master_password);
  payload.lock_on_launch = true;
  payload.auto_lock_minutes = 15;
  return payload;
}

Result<SecurityStatus> setup_vault_security(VaultContext& vault, SetupVaultPayload payload) {
  vault.log << "\n"
            << kBar << "\n"
            << kPrefix << "[Step 1/6] Initializing vault setup: mode='" << payload.auth_mode
            << "', methods=" << list_text(payload.auth_types) << std::endl;
  if (auto checked = check_methods(payload); !checked) {
    // A refused payload never reaches the `Password` holder that would wipe it, so its password is
    // wiped here.
    if (payload.master_password) wipe_string(*payload.master_password);
    vault.log << kBar << "\n" << std::endl;
    return checked.error();
  }
  auto key = write_vault_record(vault, payload);
  if (!key) return key.error();

  vault.log << kPrefix << "[Step 6/6] Activating MEK in memory and initializing in-memory vault..."
            << std::endl;
  // Copied before the key is moved into `AuthState`, because loading and sealing below still need
  // the bytes.
  const SecretBytes bytes(key->bytes());
  vault.auth.reset_failed_attempts();
  // From here the session holds the key, and the error returns below do not take it back.
  vault.auth.set_active_master_key(std::move(*key), vault.workspace);
  if (auto loaded = db::load_vault_into_memory(vault.workspace, bytes); !loaded) {
    return fail("Vault set up, but the workspace database could not be loaded: " +
                loaded.message());
  }
  // When no folder resolves there are no files to seal, and set-up still succeeds.
  if (const auto folder = db::resolve_workspace(vault.workspace)) {
    if (auto sealed = db::seal_workspace_files(*folder, bytes); !sealed) {
      return fail("Vault set up, but not every file of the workspace could be sealed: " +
                  sealed.message());
    }
  }
  vault.log << kPrefix << "Vault setup fully completed and database active!\n"
            << kBar << "\n"
            << std::endl;
  return vault.status();
}

}  // namespace kestry::auth
