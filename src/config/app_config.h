// AppConfig: the one application-wide configuration record, stored in "kestry-config.json"
// (see config_store.h) and answered to the front end by the settings commands.
//
// Every field is optional; an absent field is written as null and read back as absent. The
// field order below is the order of both written forms and of the array form. Reading follows
// the strict record rules of common/json_record.h, with four aliases: "vaultPath" and
// "vault_path" for `workspacePath`, "modelDevicePreferences" and "model_device_preferences" for
// `modelDevices`. Readers put in no defaults; defaults come from `default_app_config` and from
// the store's loader.
//
// Thread-safety: a plain value type; the shared current record lives in the store.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::config {

struct AppConfig {
  std::optional<std::string> markdown_generation_frequency;       // "markdownGenerationFrequency"
  std::optional<std::string> workspace_path;                      // "workspacePath"
  std::optional<std::string> username;                            // "username"
  std::optional<bool> spell_check_enabled;                        // "spellCheckEnabled"
  std::optional<std::string> spell_check_language;                // "spellCheckLanguage"
  std::optional<std::vector<std::string>> spell_check_languages;  // "spellCheckLanguages"
  std::optional<std::vector<std::string>> custom_dictionary;      // "customDictionary"
  std::optional<std::int64_t> cleared_at;    // "clearedAt": carried, never interpreted
  std::optional<bool> network_prohibited;    // "networkProhibited": the air-gap setting
  std::optional<bool> auto_updates_enabled;  // "autoUpdatesEnabled"
  std::optional<std::map<std::string, bool>> enabled_models;        // "enabledModels"
  std::optional<std::map<std::string, std::string>> model_devices;  // "modelDevices"
  std::optional<std::vector<std::string>> favorites;                // "favorites"
  // "workspaceFavorites": favourite page ids by workspace path
  std::optional<std::map<std::string, std::vector<std::string>>> workspace_favorites;
  // "workspaceMarkdownMirroring": mirroring mode by workspace path
  std::optional<std::map<std::string, std::string>> workspace_markdown_mirroring;
  std::optional<bool> has_completed_onboarding;                       // "hasCompletedOnboarding"
  std::optional<std::string> device_id;                               // "deviceId"
  std::optional<std::map<std::string, std::string>> model_checksums;  // "modelChecksums"
  std::optional<std::map<std::string, bool>> initialized_models;      // "initializedModels"
  std::optional<std::string> user_style_profile;                      // "userStyleProfile"

  bool operator==(const AppConfig&) const = default;

  static const json::RecordReader<AppConfig>& json_reader();
};

// A fresh record with the defaults: every field present except workspacePath, username,
// deviceId and userStyleProfile.
AppConfig default_app_config();

// Reads the record from JSON text (the configuration file): strict, so a key given twice in the
// text is refused.
Result<AppConfig> parse_app_config(std::string_view text);

// Reads the record from an already parsed value (a command argument), with the same rules.
Result<AppConfig> app_config_from_value(const Json& value);

// The record as a JSON object with all 20 keys in field order, null for an absent field.
Json to_json(const AppConfig& config);

// The compact text of command replies: no white space at all.
std::string write_app_config_compact(const AppConfig& config);

// The text of the configuration file: two spaces per level, ": " after keys, "[]" and "{}"
// for empty containers, no newline at the end.
std::string write_app_config_pretty(const AppConfig& config);

}  // namespace kestry::config
