// The settings save: how a partial record merges into the current one, the mode it carries into
// the workspace manifest, and what follows a save (the rescan, its event, failures).
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/atomic_file.h"
#include "config/config_store.h"
#include "net/air_gap_status.h"
#include "support/app_harness.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::app {
namespace {

namespace fs = std::filesystem;

using test::read_file_text;
using test::write_file_text;

// EXPECT is used because a fatal assertion cannot stand in a function that returns a value. On a
// request that cannot be read the test is marked failed and goes on with a blank record.
config::AppConfig request_of(const char* json) {
  auto r = config::app_config_from_value(Json::parse(json));
  EXPECT_TRUE(r) << r.message();
  return r ? *r : config::AppConfig{};
}

// The current record is taken by value, so the merge changes a copy and the caller can compare
// against its own record or reuse it for a second merge. A workspace of nullopt means that none is
// active.
config::AppConfig merged(config::AppConfig current, const char* request,
                         std::optional<std::string> workspace) {
  merge_settings(current, request_of(request), workspace);
  return current;
}

using Map = std::map<std::string, std::string>;

// A field missing from the request means "leave it", and an active workspace alone must not cause
// entries to be written for it.
TEST(SettingsMerge, AnEmptyRequestChangesNothing) {
  const config::AppConfig current = config::default_app_config();
  EXPECT_EQ(merged(current, "{}", "/w"), current);
}

// The whole record is compared, so a foreign value that slipped in under another field would show
// too. The path stays "/w" although the request names "/other".
TEST(SettingsMerge, FieldsOwnedElsewhereAreNeverTakenFromTheRequest) {
  config::AppConfig current = config::default_app_config();
  current.workspace_path = "/w";
  const config::AppConfig out = merged(current, R"({
    "workspacePath": "/other", "clearedAt": 99, "deviceId": "dev_ffffffffffff",
    "modelChecksums": {"oskel": "x"}, "initializedModels": {"oskel": true},
    "userStyleProfile": "terse"})",
                                       "/w");
  EXPECT_EQ(out, current);
}

// The mode is kept twice, as the general setting and per workspace path. The path C:\ws\a is
// stored as given and again with forward slashes, so a lookup by either spelling finds it. A path
// without backslashes has one spelling and gives a single entry, as "/w" does in the next test.
TEST(SettingsMerge, TheMirroringModeIsRecordedForBothSpellingsOfTheWorkspace) {
  const config::AppConfig out = merged(config::default_app_config(),
                                       R"({"markdownGenerationFrequency": "normal"})", "C:\\ws\\a");
  EXPECT_EQ(out.markdown_generation_frequency, "normal");
  EXPECT_EQ(out.workspace_markdown_mirroring, (Map{{"C:\\ws\\a", "normal"}, {"C:/ws/a", "normal"}}));

  // Without a workspace there is no path to file the mode under, so only the general setting
  // changes.
  const config::AppConfig no_workspace = merged(
      config::default_app_config(), R"({"markdownGenerationFrequency": "normal"})", std::nullopt);
  EXPECT_EQ(no_workspace.markdown_generation_frequency, "normal");
  EXPECT_EQ(no_workspace.workspace_markdown_mirroring, Map{});
}

// The order of the merge matters here. The general mode first gives "/w" the value "normal", then
// the request's own map is laid over it and "/w" ends as "none". "/old" is in neither and
// survives, because the map is merged entry by entry.
TEST(SettingsMerge, TheRequestsOwnMapEntriesWinOverTheOnesWrittenForTheWorkspace) {
  config::AppConfig current = config::default_app_config();
  current.workspace_markdown_mirroring = Map{{"/old", "normal"}};
  const config::AppConfig out = merged(current, R"({"markdownGenerationFrequency": "normal",
      "workspaceMarkdownMirroring": {"/w": "none"}})",
                                       "/w");
  EXPECT_EQ(out.workspace_markdown_mirroring, (Map{{"/old", "normal"}, {"/w", "none"}}));

  // Favorites follow the same order: the list alone would file ["a"] under "/w", but the explicit
  // entry ["b"] replaces it. The general list still takes ["a"], so the two may differ after one
  // save.
  const config::AppConfig favs = merged(current, R"({"favorites": ["a"],
      "workspaceFavorites": {"/w": ["b"], "/x": ["c"]}})",
                                        "/w");
  EXPECT_EQ(favs.favorites, std::vector<std::string>{"a"});
  EXPECT_EQ(favs.workspace_favorites,
            (std::map<std::string, std::vector<std::string>>{{"/w", {"b"}}, {"/x", {"c"}}}));
}

// The list is copied under the active workspace's path. With none active, the general list is
// still replaced and the map stays empty.
TEST(SettingsMerge, FavoritesFollowTheWorkspaceOnlyWhenOneIsActive) {
  const config::AppConfig with =
      merged(config::default_app_config(), R"({"favorites": ["p", "q"]})", "/w");
  EXPECT_EQ(with.favorites, (std::vector<std::string>{"p", "q"}));
  EXPECT_EQ(with.workspace_favorites,
            (std::map<std::string, std::vector<std::string>>{{"/w", {"p", "q"}}}));
  const config::AppConfig without =
      merged(config::default_app_config(), R"({"favorites": ["p"]})", std::nullopt);
  EXPECT_EQ(without.favorites, std::vector<std::string>{"p"});
  EXPECT_EQ(without.workspace_favorites, (std::map<std::string, std::vector<std::string>>{}));
}

TEST(SettingsMerge, MapsMergeByEntryWhileListsAreReplacedWhole) {
  const config::AppConfig out = merged(config::default_app_config(), R"({
      "enabledModels": {"toval": false}, "modelDevices": {"toval": "cpu", "extra": "gpu"},
      "spellCheckLanguages": [], "customDictionary": ["kestry"], "spellCheckEnabled": null,
      "username": "ana", "hasCompletedOnboarding": true, "autoUpdatesEnabled": true,
      "networkProhibited": true})",
                                       std::nullopt);
  // Only "toval" was named in the request; the other three entries are the defaults, untouched.
  EXPECT_EQ(out.enabled_models, (std::map<std::string, bool>{{"oskel", true},
                                                             {"toval", false},
                                                             {"whisper-local", false},
                                                             {"embedding-local", false}}));
  // A key the current map lacks is added, as "extra" is, and "oskel" keeps its default.
  EXPECT_EQ(out.model_devices, (Map{{"oskel", "auto"}, {"toval", "cpu"}, {"extra", "gpu"}}));
  // An empty list is a real value and clears the setting, unlike null or a missing field, which
  // leave it alone.
  EXPECT_EQ(out.spell_check_languages, std::vector<std::string>{});
  EXPECT_EQ(out.custom_dictionary, std::vector<std::string>{"kestry"});
  EXPECT_EQ(out.spell_check_enabled, true) << "null leaves the setting as it was";
  EXPECT_EQ(out.username, "ana");
  EXPECT_EQ(out.has_completed_onboarding, true);
  EXPECT_EQ(out.auto_updates_enabled, true);
  EXPECT_EQ(out.network_prohibited, true);

  config::AppConfig bare;  // a record loaded without maps gains them on the first merge
  const config::AppConfig created =
      merged(bare, R"({"enabledModels": {"toval": false}})", std::nullopt);
  // The merge creates the map with the requested entry alone and does not fill in the default
  // models.
  EXPECT_EQ(created.enabled_models, (std::map<std::string, bool>{{"toval", false}}));
}

// Runs the save as a command through the application harness, with a temporary folder to serve as
// the workspace where a test needs one.
class SaveSettings : public testing::Test {
 protected:
  // An injected fault is not held by the fixture, so it is cleared here to keep it from reaching
  // the file operations of a later test.
  void TearDown() override { clear_file_faults_for_tests(); }

  Result<Json> save(const char* settings) {
    return h_.call("save_settings", Json{{"settings", Json::parse(settings)}});
  }
  // A failed assertion in here ends only this helper, not the test that called it.
  void set_workspace(const fs::path& w) {
    ASSERT_TRUE(
        config::update_app_config([&](config::AppConfig& c) { c.workspace_path = w.string(); }));
  }
  size_t status_events() const {
    size_t n = 0;
    for (const auto& e : h_.fakes.shell.events()) n += e.name == "kestry-network-security-status";
    return n;
  }

  test::AppHarness h_;
  test::TempDir dir_;
};

TEST_F(SaveSettings, AnswersTheSavedRecordAndWritesTheFile) {
  set_workspace(dir_.path());
  auto answer = save(R"({"username": "ana", "workspacePath": "/elsewhere"})");
  ASSERT_TRUE(answer) << answer.message();
  // The answer is the stored record after the merge, not an echo of the request: "/elsewhere" is
  // dropped and the configured path comes back.
  EXPECT_EQ(*answer, config::to_json(*config::app_config_snapshot()));
  EXPECT_EQ((*answer)["username"], "ana");
  EXPECT_EQ((*answer)["workspacePath"], dir_.path().string());
  EXPECT_EQ(read_file_text(config::app_config_path()),
            config::write_app_config_pretty(*config::app_config_snapshot()));
  EXPECT_EQ(status_events(), 0u);
}

// The request mixes the mode, which needs the manifest, with two settings that do not. A manifest
// that cannot be parsed has to stop all three, so it must be dealt with before the configuration
// is changed.
TEST_F(SaveSettings, AnUnreadableManifestStopsTheWholeSave) {
  set_workspace(dir_.path());
  fs::create_directories(dir_.path() / ".kestry");
  write_file_text(dir_.path() / ".kestry" / "workspace.json", "{broken");
  const auto before = config::app_config_snapshot();
  auto answer = save(R"({"markdownGenerationFrequency": "normal", "username": "ana",
                         "networkProhibited": true})");
  ASSERT_FALSE(answer);
  // rfind with position 0 tests for a prefix, which leaves the parser's own wording after it free
  // to vary.
  EXPECT_EQ(answer.message().rfind("Workspace manifest is not valid JSON: ", 0), 0u);
  EXPECT_EQ(config::app_config_snapshot(), before) << "the configuration must not change either";
  EXPECT_EQ(read_file_text(dir_.path() / ".kestry" / "workspace.json"), "{broken");
  EXPECT_EQ(status_events(), 0u);
}

TEST_F(SaveSettings, TheMirroringModeReachesTheManifestAndTheConfiguration) {
  set_workspace(dir_.path());
  fs::create_directories(dir_.path() / ".kestry");
  write_file_text(dir_.path() / ".kestry" / "workspace.json", R"({"version": 1, "keep": "me"})");
  auto answer = save(R"({"markdownGenerationFrequency": "normal"})");
  ASSERT_TRUE(answer) << answer.message();
  // The manifest is updated in place: keys the save knows nothing about, such as "keep", have to
  // survive beside the new mode.
  EXPECT_EQ(Json::parse(read_file_text(dir_.path() / ".kestry" / "workspace.json")),
            (Json{{"keep", "me"}, {"markdownMirroring", "normal"}, {"version", 1}}));
  EXPECT_EQ((*answer)["workspaceMarkdownMirroring"][dir_.path().string()], "normal");
}

// What starts the scan is the presence of networkProhibited in the request, not a change of its
// value. Two saves that carry it give two events, and the third, with a user name only, gives
// none.
TEST_F(SaveSettings, TheAirGapSettingIsFollowedByOneScanAndOneEventEvenWhenUnchanged) {
  auto first = save(R"({"networkProhibited": false})");
  ASSERT_TRUE(first) << first.message();
  EXPECT_EQ(status_events(), 1u);
  const auto events = h_.fakes.shell.events();
  // The event must carry the same status the application now holds, so a listener and a later
  // query agree.
  EXPECT_EQ(events.back().payload, net::to_json(h_.app.handle().state.network.current()));
  EXPECT_EQ(events.back().payload["isNetworkCutEnforced"], false);
  ASSERT_TRUE(save(R"({"networkProhibited": true})"));
  EXPECT_EQ(status_events(), 2u);
  EXPECT_EQ(h_.app.handle().state.network.current().status_level, "sealed")
      << "the scan read the saved setting, and its status is held";
  EXPECT_EQ(h_.fakes.shell.events().back().payload,
            net::to_json(h_.app.handle().state.network.current()));
  ASSERT_TRUE(save(R"({"username": "no scan"})"));
  EXPECT_EQ(status_events(), 2u);
}

TEST_F(SaveSettings, AFailedSaveAnswersTheStoresTextAndSendsNoEvent) {
  // The configuration is read once before the fault is armed, so that the failing open belongs to
  // the save and not to a first load.
  ASSERT_TRUE(config::app_config_snapshot());
  inject_file_fault_for_tests(FileStep::open, EACCES);
  auto answer = save(R"({"networkProhibited": true})");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.message().rfind("Failed to create config temp file: ", 0), 0u)
      << answer.message();
  // Memory runs ahead of the file after this failure: the caller gets an error, yet the snapshot
  // already has the new value.
  EXPECT_EQ(config::app_config_snapshot()->network_prohibited, true)
      << "published before the write";
  EXPECT_EQ(status_events(), 0u);
}

// clearedAt is ignored by the merge, but its type is still checked. The request is refused while
// being decoded, before anything is merged.
TEST_F(SaveSettings, ARecordThatCannotBeReadIsADecodingError) {
  const auto before = config::app_config_snapshot();
  auto answer = h_.call("save_settings", Json{{"settings", {{"clearedAt", "soon"}}}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.message(),
            "invalid args `settings` for command `save_settings`: invalid type: string "
            "\"soon\", expected i64");
  EXPECT_EQ(config::app_config_snapshot(), before);
}

}  // namespace
}  // namespace kestry::app
