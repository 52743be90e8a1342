/*
 * Fixes the JSON contract of the application's configuration record: what the two writers produce,
 * which inputs the reader accepts, and the exact text of its refusals. Records go out through the
 * pretty or compact writer and come back through parse_app_config, which takes text, or
 * app_config_from_value, which takes JSON already parsed. The difference matters for repeated
 * keys, because a parsed value has already lost the earlier one. Fields are optional, and an
 * absent one is written as null rather than left out.
 */
#include "config/app_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kestry::config {
namespace {

// A file that cannot be opened gives an empty string, so a missing fixture shows up as a mismatch.
// Binary mode keeps line endings as they are on disk.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRY_FIXTURES_DIR) + "/app_config/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every field present, with texts that need escaping or are not ASCII.
config::AppConfig full_config() {
  AppConfig c = default_app_config();
  c.workspace_path = "C:\\Users\\ana\\Notes \"main\"";
  c.username = "Ana\tMaría \xE6\x97\xA5\xE6\x9C\xAC";
  // The smallest 64-bit integer has to be computed, because 9223372036854775808 does not fit in
  // long long before the minus sign is applied.
  c.cleared_at = -9223372036854775807LL - 1;
  c.favorites = std::vector<std::string>{"a/b", "line\nbreak"};
  // "/v" has an empty list, which must survive as an empty list and not turn into a missing entry.
  c.workspace_favorites =
      std::map<std::string, std::vector<std::string>>{{"/w", {"x"}}, {"/v", {}}};
  c.workspace_markdown_mirroring = std::map<std::string, std::string>{{"/w", "on-save"}};
  c.has_completed_onboarding = true;
  c.device_id = "dev_0123456789ab";
  c.model_checksums = std::map<std::string, std::string>{{"oskel", "ab12"}};
  c.initialized_models = std::map<std::string, bool>{{"toval", true}};
  // The space after \x1f ends the hex escape.
  c.user_style_profile = "\x01\x1f plain";
  return c;
}

TEST(AppConfig, DefaultRecordPrettyFormMatchesGoldenFile) {
  const std::string pretty = write_app_config_pretty(config::default_app_config());
  EXPECT_EQ(pretty, read_fixture("default_pretty.json"));
  // The pretty form ends at the closing brace, with no final newline.
  EXPECT_EQ(pretty.back(), '}');
  const std::string compact = write_app_config_compact(config::default_app_config());
  // This check also relies on no default text containing a space, tab or newline.
  EXPECT_EQ(compact.find_first_of(" \n\t"), std::string::npos) << compact;
  // Dumping the parsed pretty text without indentation must give the compact bytes, so both
  // writers have to agree on key order and on how values are written.
  EXPECT_EQ(compact, dump_json(*parse_json(pretty)));
}

TEST(AppConfig, BothFormsReadBackToTheSameRecord) {
  // The empty record shows that absent fields read back as absent and are not filled in with the
  // defaults.
  for (const AppConfig& c : {full_config(), default_app_config(), AppConfig{}}) {
    auto from_pretty = parse_app_config(config::write_app_config_pretty(c));
    ASSERT_TRUE(from_pretty) << from_pretty.message();
    EXPECT_EQ(*from_pretty, c);
    auto from_compact = parse_app_config(config::write_app_config_compact(c));
    ASSERT_TRUE(from_compact) << from_compact.message();
    EXPECT_EQ(*from_compact, c);
  }
  // Only the quotation mark, the backslash and control characters are escaped.
  const std::string compact = write_app_config_compact(full_config());
  EXPECT_NE(compact.find(R"("C:\\Users\\ana\\Notes \"main\"")"), std::string::npos);
  EXPECT_NE(compact.find("\"Ana\\tMar\xC3\xAD"
                         "a \xE6\x97\xA5\xE6\x9C\xAC\""),
            std::string::npos);
  EXPECT_NE(compact.find(R"("\u0001\u001f plain")"), std::string::npos);
  EXPECT_NE(compact.find(R"("clearedAt":-9223372036854775808)"), std::string::npos);
}

TEST(AppConfig, ToJsonHoldsAllKeysInFieldOrderWithNullForAbsent) {
  const Json j = to_json(config::AppConfig{});
  ASSERT_EQ(j.size(), 20u);
  // This order is part of the format: a record may also be read from an array, where a value's
  // position alone decides its field. A new field changes this list, the count of 20 and the
  // length messages in RefusedInputs.
  const char* keys[] = {"markdownGenerationFrequency",
                        "workspacePath",
                        "username",
                        "spellCheckEnabled",
                        "spellCheckLanguage",
                        "spellCheckLanguages",
                        "customDictionary",
                        "clearedAt",
                        "networkProhibited",
                        "autoUpdatesEnabled",
                        "enabledModels",
                        "modelDevices",
                        "favorites",
                        "workspaceFavorites",
                        "workspaceMarkdownMirroring",
                        "hasCompletedOnboarding",
                        "deviceId",
                        "modelChecksums",
                        "initializedModels",
                        "userStyleProfile"};
  size_t i = 0;
  for (const auto& [key, value] : j.items()) {
    // The index stays in range because the size was asserted to be 20 above.
    EXPECT_EQ(key, keys[i++]);
    EXPECT_TRUE(value.is_null()) << key;
  }
  EXPECT_EQ(AppConfig::json_reader().field_count(), 20u);
}

TEST(AppConfig, ReadingFollowsTheRecordRules) {
  EXPECT_EQ(*parse_app_config(" {} \n"), AppConfig{});

  // "vaultPath" is an alias of "workspacePath": it is accepted on reading, but the writers use the
  // main key. The unknown key is ignored and not carried over to the output.
  auto vault = parse_app_config(R"({"vaultPath": "/old/place", "somethingElse": [1, {"a": 2}]})");
  ASSERT_TRUE(vault) << vault.message();
  EXPECT_EQ(vault->workspace_path, "/old/place");
  const std::string written = write_app_config_compact(*vault);
  EXPECT_NE(written.find(R"("workspacePath":"/old/place")"), std::string::npos);
  EXPECT_EQ(written.find("vaultPath"), std::string::npos);
  EXPECT_EQ(written.find("somethingElse"), std::string::npos);

  auto devices = parse_app_config(R"({"model_device_preferences": {"oskel": "cpu"}})");
  ASSERT_TRUE(devices) << devices.message();
  EXPECT_EQ(devices->model_devices, (std::map<std::string, std::string>{{"oskel", "cpu"}}));

  // A null reads as absent, and the key is written back as null.
  auto null_field = parse_app_config(R"({"spellCheckEnabled": null})");
  ASSERT_TRUE(null_field) << null_field.message();
  EXPECT_EQ(null_field->spell_check_enabled, std::nullopt);
  EXPECT_NE(write_app_config_compact(*null_field).find(R"("spellCheckEnabled":null)"),
            std::string::npos);

  // Despite its name, this is an object; its values, taken in key order, build the 20-element
  // array that is read as a record.
  Json array = to_json(full_config());
  Json as_array = Json::array();
  for (const auto& [key, value] : array.items()) as_array.push_back(value);
  auto from_array = app_config_from_value(as_array);
  ASSERT_TRUE(from_array) << from_array.message();
  EXPECT_EQ(*from_array, full_config());
}

// A JSON array of n nulls.
std::string nulls(size_t n) {
  // Starts with one element, so n must be at least 1; nulls(3) gives [null,null,null].
  std::string text = "[null";
  for (size_t i = 1; i < n; ++i) text += ",null";
  return text + "]";
}

TEST(AppConfig, RefusedInputs) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Messages are compared whole, so their wording is part of the contract. A clash between a key
  // and its alias is reported under the main key, whichever spellings were used.
  // 9223372036854775808 is one past the largest i64: the type is right but the value is not, hence
  // "invalid value" and not "invalid type". The lengths 19 and 21 sit on either side of the
  // accepted 20.
  const Case cases[] = {
      {R"({"workspacePath": "/a", "vault_path": "/b"})", "duplicate field `workspacePath`"},
      {R"({"modelDevices": {}, "modelDevicePreferences": {}})", "duplicate field `modelDevices`"},
      {R"({"username": "a", "username": "b"})", "duplicate field `username`"},
      {R"({"clearedAt": 1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"clearedAt": "5"})", R"(invalid type: string "5", expected i64)"},
      {R"({"clearedAt": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"spellCheckEnabled": "true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"({"customDictionary": 3})", "invalid type: integer `3`, expected a sequence"},
      {R"({"enabledModels": {"oskel": true, "toval": "yes"}})",
       R"(invalid type: string "yes", expected a boolean)"},
      {R"({"workspaceFavorites": {"/w": "page"}})",
       R"(invalid type: string "page", expected a sequence)"},
      {nulls(19), "invalid length 19, expected struct AppConfig with 20 elements"},
      {nulls(21), "invalid length 21, expected struct AppConfig with 20 elements"},
      {R"("settings")", R"(invalid type: string "settings", expected struct AppConfig)"},
      {"42", "invalid type: integer `42`, expected struct AppConfig"},
      {"false", "invalid type: boolean `false`, expected struct AppConfig"},
      {"null", "invalid type: null, expected struct AppConfig"},
  };
  for (const auto& c : cases) {
    auto r = parse_app_config(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.message(), c.expected) << c.text;
  }
  EXPECT_FALSE(parse_app_config("{} {}"));
  EXPECT_FALSE(parse_app_config("\xEF\xBB\xBF{}"));

  // A value parsed already kept the last of a repeated key; key plus alias is still refused.
  EXPECT_EQ(app_config_from_value(*parse_json(R"({"username": "a", "username": "b"})"))->username,
            "b");
  // Key and alias are different keys to parse_json, so both survive in the value and the clash can
  // still be detected.
  EXPECT_EQ(
      app_config_from_value(*parse_json(R"({"vaultPath": "/a", "workspacePath": "/b"})")).message(),
      "duplicate field `workspacePath`");
  EXPECT_EQ(app_config_from_value(Json("x")).message(),
            R"(invalid type: string "x", expected struct AppConfig)");
}

TEST(AppConfig, WritersReplaceTextThatIsNotUtf8) {
  AppConfig c;
  // Invalid bytes are placed in a list value here and in a map key below, as both must be replaced
  // by U+FFFD.
  c.favorites = std::vector<std::string>{"bad\xFFname"};
  c.workspace_favorites = std::map<std::string, std::vector<std::string>>{{"/w\xC3", {"p"}}};
  const std::string pretty = write_app_config_pretty(c);
  EXPECT_NE(pretty.find("bad\xEF\xBF\xBDname"), std::string::npos);
  EXPECT_NE(pretty.find("/w\xEF\xBF\xBD"), std::string::npos);
  // Replacement loses the original bytes, but the output must still be readable by the parser.
  EXPECT_TRUE(parse_app_config(pretty));
}

}  // namespace
}  // namespace kestry::config
