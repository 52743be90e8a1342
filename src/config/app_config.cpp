/*
 * Turns the configuration record into JSON and back, and builds its defaults. One table pairs each
 * key with a pointer to its member; the reader is built by walking it with one callback and the
 * writer walks it with another, so both share their keys and order. JSON text and already parsed
 * values go through the same reader.
 */
#include "config/app_config.h"

#include <utility>

namespace kestry::config {
namespace {

// The one table of the record's keys, in field order; the reader and the writer both walk it.
template <class Field>
void for_each_field(Field&& field) {
  // A field without a row here would be neither read nor written. The first name in a row is the
  // one written; names in braces are accepted on reading only.
  field("markdownGenerationFrequency", &AppConfig::markdown_generation_frequency);
  field("workspacePath", &AppConfig::workspace_path, {"vaultPath", "vault_path"});
  field("username", &AppConfig::username);
  field("spellCheckEnabled", &AppConfig::spell_check_enabled);
  field("spellCheckLanguage", &AppConfig::spell_check_language);
  field("spellCheckLanguages", &AppConfig::spell_check_languages);
  field("customDictionary", &AppConfig::custom_dictionary);
  field("clearedAt", &AppConfig::cleared_at);
  field("networkProhibited", &AppConfig::network_prohibited);
  field("autoUpdatesEnabled", &AppConfig::auto_updates_enabled);
  field("enabledModels", &AppConfig::enabled_models);
  field("modelDevices", &AppConfig::model_devices,
        {"modelDevicePreferences", "model_device_preferences"});
  field("favorites", &AppConfig::favorites);
  field("workspaceFavorites", &AppConfig::workspace_favorites);
  field("workspaceMarkdownMirroring", &AppConfig::workspace_markdown_mirroring);
  field("hasCompletedOnboarding", &AppConfig::has_completed_onboarding);
  field("deviceId", &AppConfig::device_id);
  field("modelChecksums", &AppConfig::model_checksums);
  field("initializedModels", &AppConfig::initialized_models);
  field("userStyleProfile", &AppConfig::user_style_profile);
}

}  // namespace

const json::RecordReader<AppConfig>& AppConfig::json_reader() {
  // Built on the first call and shared afterwards; C++ runs the initialisation of a local static
  // once even when threads race to it.
  static const json::RecordReader<AppConfig> reader = [] {
    json::RecordReader<AppConfig> r("AppConfig");
    // `auto` is needed since the members differ in type; the default argument lets rows without
    // aliases pass just two arguments.
    for_each_field([&r](const char* key, auto member, std::vector<std::string> aliases = {}) {
      r.optional(key, member, std::move(aliases));
    });
    return r;
  }();
  return reader;
}

AppConfig default_app_config() {
  AppConfig c;
  c.markdown_generation_frequency = "none";
  c.spell_check_enabled = true;
  c.spell_check_language = "en-US";
  c.spell_check_languages = std::vector<std::string>{"en-US"};
  c.custom_dictionary = std::vector<std::string>{};
  c.cleared_at = 0;
  c.network_prohibited = false;
  c.auto_updates_enabled = false;
  c.enabled_models = std::map<std::string, bool>{
      {"oskel", true}, {"toval", true}, {"whisper-local", false}, {"embedding-local", false}};
  c.model_devices = std::map<std::string, std::string>{{"oskel", "auto"}, {"toval", "auto"}};
  c.favorites = std::vector<std::string>{};
  // Present though empty: once this is saved and loaded again, `normalize_loaded_app_config`
  // leaves it alone, as it copies `favorites` in only when the map is absent.
  c.workspace_favorites = std::map<std::string, std::vector<std::string>>{};
  c.workspace_markdown_mirroring = std::map<std::string, std::string>{};
  c.has_completed_onboarding = false;
  c.model_checksums = std::map<std::string, std::string>{};
  c.initialized_models = std::map<std::string, bool>{};
  return c;
}

Result<AppConfig> parse_app_config(std::string_view text) {
  return AppConfig::json_reader().parse(text);
}

Result<AppConfig> app_config_from_value(const Json& value) {
  return AppConfig::json_reader().read(value);
}

Json to_json(const AppConfig& config) {
  Json out = Json::object();
  for_each_field([&](const char* key, auto member, std::vector<std::string> = {}) {
    const auto& field = config.*member;
    // Only an unset field becomes null; an empty list, `false` or 0 counts as set and is written
    // as its own value.
    out[key] = field ? Json(*field) : Json(nullptr);
  });
  return out;
}

std::string write_app_config_compact(const AppConfig& config) { return dump_json(to_json(config)); }

std::string write_app_config_pretty(const AppConfig& config) {
  return dump_json(to_json(config), 2);
}

}  // namespace kestry::config
