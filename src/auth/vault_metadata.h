// What the vault keeps on disk about itself: the unlock mode and methods, two lock preferences
// and up to four key envelopes. It never holds the master key in clear.
//
// Two copies, both "workspace.json": the device copy in the application data directory and the
// workspace copy, `<workspace>/.kestry/workspace.json`, which is also the workspace manifest
// (workspace/manifest.h): the record's keys are merged into it, so every installation sharing
// the folder finds the same envelopes. Both are written through an atomic replace, because a
// torn file would lose the only wrapped copy of the master key.
//
// A record that cannot be loaded (missing, unreadable, malformed) means the workspace is plain.
//
// Thread-safety: file operations without state of their own; the workspace copy is rewritten
// under the manifest lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "auth/password_kdf.h"
#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::auth {

struct PasswordEnvelope {
  std::string salt_hex;        // 16 bytes
  std::string nonce_hex;       // 12 bytes
  std::string ciphertext_hex;  // the sealed 32-byte key and its 16-byte tag
  Argon2Params kdf_params;
  bool operator==(const PasswordEnvelope&) const = default;
  static const json::RecordReader<PasswordEnvelope>& json_reader();
};

struct BiometricEnvelope {
  bool enabled = false;
  std::string service_name;
  std::string account_name;
  std::optional<std::string> nonce_hex;
  std::optional<std::string> ciphertext_hex;
  bool operator==(const BiometricEnvelope&) const = default;
  static const json::RecordReader<BiometricEnvelope>& json_reader();
};

struct PasskeyEnvelope {
  bool enabled = false;
  std::string rp_id;
  std::string salt_hex;
  std::string nonce_hex;
  std::string ciphertext_hex;
  std::optional<std::string> credential_id_hex;
  bool operator==(const PasskeyEnvelope&) const = default;
  static const json::RecordReader<PasskeyEnvelope>& json_reader();
};

struct WorkspaceMetadata {
  std::uint32_t version = 2;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::string auth_mode = "single";
  std::vector<std::string> selected_auth_types{"password"};
  bool lock_on_launch = true;
  std::uint32_t auto_lock_minutes = 15;
  std::optional<PasswordEnvelope> password_envelope;
  std::optional<BiometricEnvelope> biometric_envelope;
  std::optional<PasskeyEnvelope> passkey_envelope;
  // Never filled here; carried along from the file by every save.
  std::optional<PasswordEnvelope> recovery_envelope;

  bool operator==(const WorkspaceMetadata&) const = default;
  static const json::RecordReader<WorkspaceMetadata>& json_reader();
};

// A password envelope, or an enabled biometric or passkey envelope: the workspace is under a
// vault.
bool is_configured(const WorkspaceMetadata& metadata);

// An enabled biometric or passkey envelope: a method beside the password that a two-step unlock
// can take as its second step.
bool has_second_method(const WorkspaceMetadata& metadata);

// The record in field order, absent values as null.
Json to_json(const WorkspaceMetadata& metadata);
Result<WorkspaceMetadata> parse_vault_metadata(std::string_view text);

// Created and updated now (0 before 1970), single password mode, lock on launch, 15 minutes.
WorkspaceMetadata default_vault_metadata();

std::filesystem::path global_metadata_path();
std::filesystem::path workspace_metadata_path(const std::string& workspace);

// A workspace path that is blank after trimming reads the device copy; there is no fall-back
// from one copy to the other.
std::optional<WorkspaceMetadata> load_vault_metadata(const std::optional<std::string>& workspace);

// Stamps `updatedAt` on a copy and writes the device copy, then (given a non-empty workspace
// path) the workspace copy merged over the manifest's other keys (a manifest that is not a JSON
// object gives way to the record). Fails with "Failed to write workspace metadata to "<path>":
// <why>" when the device copy cannot be written, and then leaves the workspace copy alone; a
// failure around the workspace copy is not reported.
Status save_vault_metadata(const WorkspaceMetadata& metadata,
                           const std::optional<std::string>& workspace);

// Removes both copies (the manifest with it); never fails.
void delete_vault_metadata(const std::optional<std::string>& workspace);

// What switching the vault off leaves: the device copy removed, and in the workspace manifest
// only the record's own keys removed, so that the workspace's settings (its creation time, the
// mirroring mode, "version") stay. A manifest that cannot be read is left as it is and reported.
Status remove_vault_metadata(const std::optional<std::string>& workspace);

}  // namespace kestry::auth
