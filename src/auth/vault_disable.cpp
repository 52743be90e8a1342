/*
 * Switches a vault off or changes its preferences. Both operations first require the session's
 * master key for the workspace, so a locked vault is refused before anything is written, and both
 * end by returning a freshly built status. Switching off goes from the plain export to the stored
 * keys, then the record, then the keys in memory. A settings change edits a loaded copy of the
 * record, checks the result as a whole and saves it once.
 */
#include "auth/vault_disable.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "auth/biometric_key.h"
#include "auth/passkey_method.h"
#include "auth/vault_metadata.h"
#include "db/vault_export.h"

namespace kestry::auth {
namespace {

constexpr const char* kPrefix = "[Kestry Security | Vault] ";

// Lets the log tell a setting that was left out from one that was sent: an absent
// `auto_lock_minutes` shows as `None`, a value of 15 as `Some(15)`.
template <class T, class Show>
std::string debug_form(const std::optional<T>& value, Show show) {
  if (!value) return "None";
  return "Some(" + show(*value) + ")";
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string settings_line(const UpdateSecuritySettingsPayload& p) {
  const auto list = [](const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i > 0 ? ", " : "") + quoted(texts[i]);
    return out + "]";
  };
  return "mode=" + debug_form(p.auth_mode, quoted) + ", types=" + debug_form(p.auth_types, list) +
         ", lock_on_launch=" +
         debug_form(p.lock_on_launch, [](bool b) { return std::string(b ? "true" : "false"); }) +
         ", auto_lock=" +
         debug_form(p.auto_lock_minutes, [](std::uint32_t n) { return std::to_string(n); });
}

}  // namespace

Result<SecurityStatus> turn_off_vault_security(VaultContext& vault) {
  std::optional<MasterKey> key = vault.auth.get_session_master_key(vault.workspace);
  if (!key) return fail("Cannot disable vault security while vault is locked");
  vault.log << kPrefix << "Disabling all vault security and clearing envelopes..." << std::endl;
  // Loaded before the removals below, since it names the stored biometric entry and tells whether
  // there is a passkey envelope whose seed has to be released.
  const std::optional<WorkspaceMetadata> record = load_vault_metadata(vault.workspace);
  if (auto exported = db::export_vault_plaintext(vault.workspace); !exported) {
    return fail("Failed to export vault database to plaintext: " + exported.message());
  }
  // With no record, or a record without a biometric envelope, the account name is worked out from
  // the workspace path, so the removal still has an entry to look for.
  const std::string account = record && record->biometric_envelope
                                  ? record->biometric_envelope->account_name
                                  : biometric_account_name(vault.workspace);
  remove_biometric_key(vault.credentials, account, key, vault.log);
  if (record && record->passkey_envelope) release_passkey_seed(vault);
  if (auto removed = remove_vault_metadata(vault.workspace); !removed) {
    std::clog << kPrefix
              << "The vault's record could not be removed from the manifest: " << removed.message()
              << std::endl;
  }
  vault.auth.wipe_master_keys();
  vault.auth.reset_failed_attempts();
  vault.log << kPrefix << "Vault security disabled." << std::endl;
  return vault.status();
}

Result<SecurityStatus> apply_security_settings(VaultContext& vault,
                                               const UpdateSecuritySettingsPayload& payload) {
  if (!vault.auth.get_session_master_key(vault.workspace)) {
    return fail("Cannot update security preferences while vault is locked");
  }
  vault.log << kPrefix << "Updating security preferences (" << settings_line(payload) << ")"
            << std::endl;
  std::optional<WorkspaceMetadata> record = load_vault_metadata(vault.workspace);
  if (!record) return fail("Vault metadata not found");
  // The edits touch only the copy in memory, so each refusal further down leaves the stored record
  // as it was. A field missing from the payload keeps its recorded value.
  if (payload.auth_mode) record->auth_mode = *payload.auth_mode;
  if (payload.auth_types) record->selected_auth_types = *payload.auth_types;
  if (payload.lock_on_launch) record->lock_on_launch = *payload.lock_on_launch;
  if (payload.auto_lock_minutes) record->auto_lock_minutes = *payload.auto_lock_minutes;
  // An absent list of methods keeps the passkey, while an empty list drops it. A passkey envelope
  // that is already switched off needs no further work, so it does not count.
  const bool drops_passkey = payload.auth_types &&
                             std::ranges::count(*payload.auth_types, "passkey") == 0 &&
                             record->passkey_envelope && record->passkey_envelope->enabled;
  if (drops_passkey) {
    switch_off_passkey(*record);
    // Asked after the switch-off so that it judges what remains: a password envelope or enabled
    // biometrics is enough to go on.
    if (!is_configured(*record)) {
      return fail(
          "The passkey is the only method that opens this vault: add another before removing it");
    }
  }
  // Tests the merged record, not the payload. Sending only `auth_types` = ["password"] to a
  // "two_step" vault whose second method is the passkey is refused here as well, because the
  // passkey was switched off above.
  if (record->auth_mode == "two_step" &&
      (!record->password_envelope || !has_second_method(*record))) {
    return fail(
        "Two-step authentication needs a master password and a second enrolled method "
        "(biometrics or passkey)");
  }
  if (auto saved = save_vault_metadata(*record, vault.workspace); !saved) return saved.error();
  // Comes after the save: releasing the seed first would, if the save then failed, leave a stored
  // record whose enabled passkey has lost its seed.
  if (drops_passkey) release_passkey_seed(vault);
  vault.log << kPrefix << "Security preferences updated successfully." << std::endl;
  return vault.status();
}

}  // namespace kestry::auth
