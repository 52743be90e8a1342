/*
 * Tests loading the configuration file from disk: which gaps the loader fills in a readable file,
 * and what it does when the file is unusable or missing. Each case writes a text to one path in a
 * temporary folder and loads it from there. Unusable text gives the defaults and is moved aside
 * under a new name, so the original path is free afterwards.
 */
#include "config/config_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kestry::config {
namespace {

using Map = std::map<std::string, std::string>;
using Flags = std::map<std::string, bool>;
using Lists = std::map<std::string, std::vector<std::string>>;

class ConfigLoader : public testing::Test {
 protected:
  AppConfig load_text(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the load starts.
    std::ofstream(file_, std::ios::binary) << text;
    return load_app_config(file_);
  }
  test::TempDir dir_;
  // Must be declared after dir_, because members are initialised in order and this one uses its
  // path.
  std::filesystem::path file_ = dir_.path() / "kestry-config.json";
};

TEST_F(ConfigLoader, NormalisesWhatItReads) {
  AppConfig empty = load_text("{}");
  EXPECT_EQ(empty.model_devices, (Map{{"oskel", "auto"}, {"toval", "auto"}}));
  EXPECT_EQ(empty.workspace_favorites, Lists{});
  EXPECT_EQ(empty.enabled_models, std::nullopt);
  // Built from an empty record plus the two filled fields, so the comparison fails if the loader
  // sets anything else.
  AppConfig only_added;
  only_added.model_devices = empty.model_devices;
  only_added.workspace_favorites = Lists{};
  EXPECT_EQ(empty, only_added) << "every other field stays absent";

  // With no per-workspace map in the file, the flat list is filed under the workspace path.
  AppConfig favourites = load_text(R"({"workspacePath": "/w", "favorites": ["a", "b/c"]})");
  EXPECT_EQ(favourites.workspace_favorites, (Lists{{"/w", {"a", "b/c"}}}));

  // A per-workspace map that is present wins, and "favorites" is not merged into it.
  AppConfig kept = load_text(
      R"({"workspacePath": "/w", "favorites": ["a"], "workspaceFavorites": {"/v": ["z"]}})");
  EXPECT_EQ(kept.workspace_favorites, (Lists{{"/v", {"z"}}}));

  // Without a workspace path there is no key to file the list under, so the map stays empty.
  AppConfig no_path = load_text(R"({"favorites": ["a"]})");
  EXPECT_EQ(no_path.workspace_favorites, Lists{});

  // A map that is present gets its missing model added as true, while an absent map stays absent,
  // as in the first case.
  AppConfig models = load_text(R"({"enabledModels": {"oskel": false}})");
  EXPECT_EQ(models.enabled_models, (Flags{{"oskel", false}, {"toval", true}}));

  AppConfig devices = load_text(R"({"modelDevices": {"toval": "cpu"}})");
  EXPECT_EQ(devices.model_devices, (Map{{"oskel", "auto"}, {"toval", "cpu"}}));

  AppConfig alias = load_text(R"({"modelDevicePreferences": {"oskel": "gpu"}})");
  EXPECT_EQ(alias.model_devices, (Map{{"oskel", "gpu"}, {"toval", "auto"}}));
}

// The defaults apply, and the file is kept aside whole, so that the next save cannot destroy it.
TEST_F(ConfigLoader, UnusableFilesGiveTheDefaultsAfterFiveAttemptsAndAreMovedAside) {
  // In the fourth text, 0x28 is not a continuation byte, so the sequence that 0xC3 starts is
  // broken.
  const std::string cases[] = {
      " \n\t ",
      "{\"username\": ",
      "\xEF\xBB\xBF{}",
      "{\"username\": \"\xC3\x28\"}",
      R"({"username": "a", "username": "b"})",
      R"({"clearedAt": 1.5})",
  };
  for (const auto& text : cases) {
    EXPECT_EQ(load_text(text), default_app_config()) << text;
    EXPECT_FALSE(std::filesystem::exists(file_)) << text;
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().starts_with("kestry-config.json.unreadable-"))
        aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u) << text;
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    // Removed so that the next round again finds exactly one file set aside.
    std::filesystem::remove(aside[0]);
  }
  std::filesystem::remove(file_);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(load_app_config(file_), default_app_config());
  // A missing file also goes through the retries, whose waits must add up to at least 150 ms; the
  // steady clock is immune to changes of the system time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_EQ(load_app_config(dir_.path()), default_app_config()) << "a folder is no file";
}

}  // namespace
}  // namespace kestry::config
