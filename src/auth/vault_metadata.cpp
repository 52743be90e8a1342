/*
 * Converts the vault's record between structs and JSON, and loads, saves and removes its copies on
 * disk. Reading passes through a strict parse, a check for an object and the record readers;
 * writing builds the JSON by hand, so the key names in `to_json` and the `envelope_json` overloads
 * must stay equal to those in the readers. Saving writes the device copy first and lets only that
 * write decide the result, then merges the record into the workspace manifest. That merge, and the
 * removal of the record's keys when the vault is switched off, each read, change and rewrite the
 * manifest under its lock.
 */
#include "auth/vault_metadata.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include "common/atomic_file.h"
#include "common/time.h"
#include "common/unicode.h"
#include "config/app_data_dir.h"
#include "workspace/manifest.h"

namespace kestry::auth {
namespace fs = std::filesystem;
namespace {

// Also used for the recovery envelope, which has the same type. The costs go into a nested object
// because the `kdfParams` field is read back through the reader of `Argon2Params`.
Json envelope_json(const PasswordEnvelope& e) {
  Json out = Json::object();
  out["saltHex"] = e.salt_hex;
  out["nonceHex"] = e.nonce_hex;
  out["ciphertextHex"] = e.ciphertext_hex;
  Json costs = Json::object();
  costs["mCost"] = e.kdf_params.m_cost;
  costs["tCost"] = e.kdf_params.t_cost;
  costs["pCost"] = e.kdf_params.p_cost;
  out["kdfParams"] = std::move(costs);
  return out;
}

Json envelope_json(const BiometricEnvelope& e) {
  Json out = Json::object();
  out["enabled"] = e.enabled;
  out["serviceName"] = e.service_name;
  out["accountName"] = e.account_name;
  out["nonceHex"] = json_or_null(e.nonce_hex);
  out["ciphertextHex"] = json_or_null(e.ciphertext_hex);
  return out;
}

Json envelope_json(const PasskeyEnvelope& e) {
  Json out = Json::object();
  out["enabled"] = e.enabled;
  out["rpId"] = e.rp_id;
  out["saltHex"] = e.salt_hex;
  out["nonceHex"] = e.nonce_hex;
  out["ciphertextHex"] = e.ciphertext_hex;
  out["credentialIdHex"] = json_or_null(e.credential_id_hex);
  return out;
}

// An absent envelope is written as null instead of being left out. The workspace merge relies on
// this: the key is then present in the record, so an older envelope under the same key in the
// manifest is not carried over.
template <class E>
Json optional_envelope(const std::optional<E>& e) {
  return e ? envelope_json(*e) : Json(nullptr);
}

bool is_blank(const std::optional<std::string>& workspace) {
  return !workspace || trim_unicode_view(*workspace).empty();
}

// The path as an error text shows it: in double quotes, with backslashes, quotes and control
// characters escaped.
std::string quoted(const fs::path& path) {
  std::string out = "\"";
  for (const char c : path.string()) {
    // Compared as unsigned because `char` may be signed: the bytes of a non-ASCII UTF-8 character
    // would then be negative, count as below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u{%x}", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The workspace copy: the record's keys over whatever else the manifest holds. Failures are not
// reported: the device copy is written by now.
void write_workspace_copy(const Json& record, const std::string& workspace) {
  std::error_code ignored;
  fs::create_directories(workspace::kestry_dir(workspace), ignored);
  // Held from the read to the write, so that no other holder of the lock can change the manifest
  // in between and have that change overwritten.
  auto lock = workspace::lock_manifest();
  // Starts from the record and takes from the manifest only the keys the record lacks, so the
  // record wins a clash: with `autoLockMinutes` 5 in the record and 15 in the manifest, 5 is
  // written.
  Json merged = record;
  if (auto existing = workspace::read_manifest(workspace); existing && *existing) {
    if ((*existing)->is_object()) {
      for (const auto& [key, value] : (*existing)->items()) {
        if (!merged.contains(key)) merged[key] = value;
      }
    }
  }
  (void)workspace::write_manifest(workspace, merged);
}

}  // namespace

const json::RecordReader<Argon2Params>& Argon2Params::json_reader() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid. The language makes the initialisation of a local static safe between threads; the other
  // readers here work the same way.
  static const auto reader = json::RecordReader<Argon2Params>("Argon2Params")
                                 .required("mCost", &Argon2Params::m_cost)
                                 .required("tCost", &Argon2Params::t_cost)
                                 .required("pCost", &Argon2Params::p_cost);
  return reader;
}

const json::RecordReader<PasswordEnvelope>& PasswordEnvelope::json_reader() {
  static const auto reader = json::RecordReader<PasswordEnvelope>("PasswordEnvelope")
                                 .required("saltHex", &PasswordEnvelope::salt_hex)
                                 .required("nonceHex", &PasswordEnvelope::nonce_hex)
                                 .required("ciphertextHex", &PasswordEnvelope::ciphertext_hex)
                                 .required("kdfParams", &PasswordEnvelope::kdf_params);
  return reader;
}

const json::RecordReader<BiometricEnvelope>& BiometricEnvelope::json_reader() {
  static const auto reader = json::RecordReader<BiometricEnvelope>("BiometricEnvelope")
                                 .required("enabled", &BiometricEnvelope::enabled)
                                 .required("serviceName", &BiometricEnvelope::service_name)
                                 .required("accountName", &BiometricEnvelope::account_name)
                                 .optional("nonceHex", &BiometricEnvelope::nonce_hex)
                                 .optional("ciphertextHex", &BiometricEnvelope::ciphertext_hex);
  return reader;
}

const json::RecordReader<PasskeyEnvelope>& PasskeyEnvelope::json_reader() {
  static const auto reader = json::RecordReader<PasskeyEnvelope>("PasskeyEnvelope")
                                 .required("enabled", &PasskeyEnvelope::enabled)
                                 .required("rpId", &PasskeyEnvelope::rp_id)
                                 .required("saltHex", &PasskeyEnvelope::salt_hex)
                                 .required("nonceHex", &PasskeyEnvelope::nonce_hex)
                                 .required("ciphertextHex", &PasskeyEnvelope::ciphertext_hex)
                                 .optional("credentialIdHex", &PasskeyEnvelope::credential_id_hex);
  return reader;
}

const json::RecordReader<WorkspaceMetadata>& WorkspaceMetadata::json_reader() {
  using M = WorkspaceMetadata;
  // Only the envelopes may be missing. A manifest that holds other settings but none of the
  // record's keys therefore fails to read as a record, and `load_vault_metadata` reports no vault
  // for it. A new required field would likewise make existing files unreadable as records.
  static const auto reader = json::RecordReader<M>("WorkspaceMetadata")
                                 .required("version", &M::version)
                                 .required("createdAt", &M::created_at)
                                 .required("updatedAt", &M::updated_at)
                                 .required("authMode", &M::auth_mode)
                                 .required("selectedAuthTypes", &M::selected_auth_types)
                                 .required("lockOnLaunch", &M::lock_on_launch)
                                 .required("autoLockMinutes", &M::auto_lock_minutes)
                                 .optional("passwordEnvelope", &M::password_envelope)
                                 .optional("biometricEnvelope", &M::biometric_envelope)
                                 .optional("passkeyEnvelope", &M::passkey_envelope)
                                 .optional("recoveryEnvelope", &M::recovery_envelope);
  return reader;
}

// An envelope that is present but switched off does not count.
bool has_second_method(const WorkspaceMetadata& m) {
  return (m.biometric_envelope && m.biometric_envelope->enabled) ||
         (m.passkey_envelope && m.passkey_envelope->enabled);
}

// The password envelope has no `enabled` flag, so its presence alone is enough.
bool is_configured(const WorkspaceMetadata& m) {
  return m.password_envelope.has_value() || has_second_method(m);
}

Json to_json(const WorkspaceMetadata& m) {
  Json out = Json::object();
  out["version"] = m.version;
  out["createdAt"] = m.created_at;
  out["updatedAt"] = m.updated_at;
  out["authMode"] = m.auth_mode;
  out["selectedAuthTypes"] = m.selected_auth_types;
  out["lockOnLaunch"] = m.lock_on_launch;
  out["autoLockMinutes"] = m.auto_lock_minutes;
  out["passwordEnvelope"] = optional_envelope(m.password_envelope);
  out["biometricEnvelope"] = optional_envelope(m.biometric_envelope);
  out["passkeyEnvelope"] = optional_envelope(m.passkey_envelope);
  out["recoveryEnvelope"] = optional_envelope(m.recovery_envelope);
  return out;
}

Result<WorkspaceMetadata> parse_vault_metadata(std::string_view text) {
  auto value = json::parse_strict(text);
  if (!value) return value.error();
  // The array form of a record is for command arguments; a file always holds the object.
  if (!value->is_object()) return json::invalid_type(*value, "struct WorkspaceMetadata");
  return WorkspaceMetadata::json_reader().read(*value);
}

WorkspaceMetadata default_vault_metadata() {
  WorkspaceMetadata m;
  // One clock reading serves both fields, so a new record starts with equal times.
  m.created_at = m.updated_at = std::max<std::int64_t>(unix_seconds_now(), 0);
  return m;
}

fs::path global_metadata_path() { return config::app_data_dir() / "workspace.json"; }

fs::path workspace_metadata_path(const std::string& workspace) {
  return fs::path(workspace) / ".kestry" / "workspace.json";
}

std::optional<WorkspaceMetadata> load_vault_metadata(const std::optional<std::string>& workspace) {
  const fs::path path =
      is_blank(workspace) ? global_metadata_path() : workspace_metadata_path(*workspace);
  auto read = read_file_if_present(path);
  // The first test catches a failed read, the second a file that is not there. Both give the same
  // empty answer as malformed text does below, so callers cannot tell these cases apart.
  if (!read || !*read) return std::nullopt;
  auto parsed = parse_vault_metadata((*read)->bytes);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

Status save_vault_metadata(const WorkspaceMetadata& metadata,
                           const std::optional<std::string>& workspace) {
  WorkspaceMetadata stamped = metadata;
  stamped.updated_at = std::max<std::int64_t>(unix_seconds_now(), 0);
  // Both copies are made from this one value, so they carry the same `updatedAt`.
  const Json record = to_json(stamped);
  const std::string text = dump_json(record, 2);

  const fs::path device = global_metadata_path();
  std::error_code ignored;
  // The error can be ignored because a folder that is still missing makes the write below fail,
  // and that failure is reported.
  fs::create_directories(device.parent_path(), ignored);
  // `replace_file` returns a value only on failure, so this branch is the error path.
  if (auto failure = replace_file(device, text, Flush::file_and_folder)) {
    return fail("Failed to write workspace metadata to " + quoted(device) + ": " +
                describe_os_error(failure->code));
  }
  if (!workspace || workspace->empty()) return {};
  write_workspace_copy(record, *workspace);
  return {};
}

Status remove_vault_metadata(const std::optional<std::string>& workspace) {
  std::error_code ignored;
  fs::remove(global_metadata_path(), ignored);
  if (!workspace || workspace->empty()) return {};
  auto lock = workspace::lock_manifest();
  auto existing = workspace::read_manifest(*workspace);
  if (!existing) return existing.error();
  // With no manifest, or one that is not an object, there are no record keys to erase, so nothing
  // is written and the call succeeds.
  if (!*existing || !(*existing)->is_object()) return {};
  Json manifest = std::move(**existing);
  // "version" is the manifest's own key as well.
  const Json record_keys = to_json(default_vault_metadata());
  for (const auto& [key, value] : record_keys.items()) {
    if (key != "version") manifest.erase(key);
  }
  return workspace::write_manifest(*workspace, manifest);
}

void delete_vault_metadata(const std::optional<std::string>& workspace) {
  std::error_code ignored;
  fs::remove(global_metadata_path(), ignored);
  if (workspace && !workspace->empty()) fs::remove(workspace_metadata_path(*workspace), ignored);
}

}  // namespace kestry::auth
