/*
 * Maps the JSON keys of the vault's command payloads to struct fields, and writes the answer of
 * the first unlock step as JSON. Each reader is built on its first use and shared by later calls.
 */
#include "auth/vault_records.h"

namespace kestry::auth {

const json::RecordReader<SetupVaultPayload>& SetupVaultPayload::json_reader() {
  using P = SetupVaultPayload;
  // A missing `masterPassword` is not a read error: it reaches the command as an empty optional.
  static const auto reader = json::RecordReader<P>("SetupVaultPayload")
                                 .required("authMode", &P::auth_mode)
                                 .required("authTypes", &P::auth_types)
                                 .optional("masterPassword", &P::master_password)
                                 .optional("lockOnLaunch", &P::lock_on_launch)
                                 .optional("autoLockMinutes", &P::auto_lock_minutes);
  return reader;
}

const json::RecordReader<UpdateSecuritySettingsPayload>&
UpdateSecuritySettingsPayload::json_reader() {
  using P = UpdateSecuritySettingsPayload;
  // An empty object is a valid payload that changes no preference, since `apply_security_settings`
  // copies only the fields that are present.
  static const auto reader = json::RecordReader<P>("UpdateSecuritySettingsPayload")
                                 .optional("authMode", &P::auth_mode)
                                 .optional("authTypes", &P::auth_types)
                                 .optional("lockOnLaunch", &P::lock_on_launch)
                                 .optional("autoLockMinutes", &P::auto_lock_minutes);
  return reader;
}

Json to_json(const StepVerificationResult& result) {
  Json out = Json::object();
  out["success"] = result.success;
  // The key is written as null when there is no token.
  out["stepToken"] = json_or_null(result.step_token);
  return out;
}

}  // namespace kestry::auth
