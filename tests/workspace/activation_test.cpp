// Making a folder the active workspace through `initialize_vault`: which path is taken, what
// is refused, and what the configuration and the manifest hold afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_store.h"
#include "support/app_harness.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

// Every test gets a fresh harness and a fresh temporary folder. `h_` is declared before `dir_`, so
// the folder is removed while the harness still exists.
class InitializeVault : public testing::Test {
 protected:
  // Makes the least that activation accepts: a folder holding an empty `.kestry`. No manifest is
  // written, so a test that needs one adds it before the call.
  fs::path make_workspace(const std::string& name) {
    const fs::path w = dir_.path() / name;
    fs::create_directories(w / ".kestry");
    return w;
  }
  // Flattens the outcome into one string, `ok ` with the JSON value or `error ` with the message,
  // so a single comparison checks both the success and the text.
  std::string call(Json args) { return test::answer_text(h_.call("initialize_vault", args)); }
  // Takes a new snapshot at each use, so a check made after a call sees what that call stored.
  std::optional<std::string> active() { return config::app_config_snapshot()->workspace_path; }

  test::AppHarness h_;
  test::TempDir dir_;
};

TEST_F(InitializeVault, NeedsOneOfTheTwoPaths) {
  EXPECT_EQ(call(Json::object()), "error Workspace path must be provided");
  // An explicit null counts as absent, while a number is refused as a malformed argument with a
  // message of its own.
  EXPECT_EQ(call(Json{{"workspacePath", nullptr}, {"vaultPath", nullptr}}),
            "error Workspace path must be provided");
  EXPECT_EQ(call(Json{{"vaultPath", 3}}),
            "error invalid args `vaultPath` for command `initialize_vault`: invalid type: "
            "integer `3`, expected a string");
}

TEST_F(InitializeVault, AFolderWithoutItsDataFolderIsRefusedAndNothingChanges) {
  const fs::path w = make_workspace("current");
  // A workspace must be active first; otherwise the check at the end could not tell an unchanged
  // setting from one that was never set.
  ASSERT_EQ(call(Json{{"workspacePath", w.string()}}), "ok null");
  const fs::path plain = dir_.path() / "plain";
  fs::create_directories(plain);
  EXPECT_EQ(call(Json{{"workspacePath", plain.string()}}),
            "error Cannot activate workspace: workspace is not initialized");
  // A folder that does not exist gets the same answer as one that merely lacks `.kestry`.
  EXPECT_EQ(call(Json{{"workspacePath", (dir_.path() / "missing").string()}}),
            "error Cannot activate workspace: workspace is not initialized");
  EXPECT_EQ(active(), w.string());
  EXPECT_TRUE(fs::is_empty(plain));
}

// A relative path would name another folder from another working directory; a control
// character would be cut or misread by the file system. Neither is stored or made.
TEST_F(InitializeVault, ARelativeOrControlledPathIsRefused) {
  const fs::path w = make_workspace("current");
  ASSERT_EQ(call(Json{{"workspacePath", w.string()}}), "ok null");
  const fs::path cwd = fs::current_path();
  // `relative` is a real workspace below the new working directory, so its refusal comes from the
  // form of the path and not from a missing folder.
  fs::current_path(dir_.path());
  make_workspace("relative");
  EXPECT_EQ(call(Json{{"workspacePath", "relative"}}), "error Workspace path must be absolute");
  EXPECT_EQ(test::answer_text(h_.call("initialize_new_workspace",
                                      Json{{"workspacePath", "made-here"}})),
            "error Workspace path must be absolute");
  // This path is absolute and so meets the other rule; the newline alone gets it refused.
  EXPECT_EQ(test::answer_text(h_.call("initialize_new_workspace",
                                      Json{{"workspacePath", (dir_.path() / "a\nb").string()}})),
            "error Workspace paths cannot contain control characters");
  // The working directory belongs to the whole process, so it is put back before the fixture
  // removes the folder it points to.
  fs::current_path(cwd);
  EXPECT_EQ(active(), w.string());
  EXPECT_FALSE(fs::exists(dir_.path() / "made-here"));
  EXPECT_FALSE(fs::exists(dir_.path() / "a\nb"));
}

TEST_F(InitializeVault, TakesTheWorkspacePathFirstAndTheVaultPathOtherwise) {
  const fs::path a = make_workspace("a");
  const fs::path b = make_workspace("b");
  ASSERT_EQ(call(Json{{"vaultPath", b.string() + "/"}}), "ok null");
  EXPECT_EQ(active(), b.string()) << "trailing separators are dropped";
  // `b` is active at this point, so ending on `a` shows that `workspacePath` wins when both are
  // given.
  ASSERT_EQ(call(Json{{"workspacePath", a.string()}, {"vaultPath", b.string()}}), "ok null");
  EXPECT_EQ(active(), a.string());
}

TEST_F(InitializeVault, CreatesAMissingManifestAndLeavesAnExistingOneAlone) {
  const fs::path fresh = make_workspace("fresh");
  ASSERT_EQ(call(Json{{"workspacePath", fresh.string()}}), "ok null");
  const Json manifest = Json::parse(test::read_file_text(fresh / ".kestry" / "workspace.json"));
  EXPECT_EQ(manifest["version"], 1);
  // The value depends on when the test runs, so just its type is checked.
  EXPECT_TRUE(manifest["created_at"].is_number_integer());

  const fs::path kept = make_workspace("kept");
  // Activation succeeds even with a manifest that does not parse, and the file keeps its bytes:
  // what cannot be read is not replaced by a new manifest.
  const std::string broken = "{not json";
  test::write_file_text(kept / ".kestry" / "workspace.json", broken);
  ASSERT_EQ(call(Json{{"workspacePath", kept.string()}}), "ok null");
  EXPECT_EQ(test::read_file_text(kept / ".kestry" / "workspace.json"), broken);
}

TEST_F(InitializeVault, LoadsTheWorkspacesMirroringModeAndFavorites) {
  const fs::path w = make_workspace("w");
  test::write_file_text(w / ".kestry" / "workspace.json", R"({"markdownMirroring": "normal"})");
  ASSERT_TRUE(config::update_app_config([&](config::AppConfig& c) {
    // Stands for the list of a workspace used before; activation must replace it, not add to it.
    c.favorites = std::vector<std::string>{"elsewhere"};
    // The per-workspace lists are keyed by the path text, so the key has to equal the string
    // passed to the call.
    c.workspace_favorites = std::map<std::string, std::vector<std::string>>{
        {w.string(), {"Notes/Today"}}};
  }));
  ASSERT_EQ(call(Json{{"workspacePath", w.string()}}), "ok null");
  const auto config = config::app_config_snapshot();
  EXPECT_EQ(config->markdown_generation_frequency, "normal");
  EXPECT_EQ(config->favorites, std::vector<std::string>{"Notes/Today"});

  // This workspace has neither a manifest nor a favorites entry. Both settings must fall back to
  // `none` and an empty list instead of keeping `normal` and `Notes/Today` from `w`.
  const fs::path other = make_workspace("other");
  ASSERT_EQ(call(Json{{"workspacePath", other.string()}}), "ok null");
  EXPECT_EQ(config::app_config_snapshot()->markdown_generation_frequency, "none");
  EXPECT_EQ(config::app_config_snapshot()->favorites, std::vector<std::string>{});
}

}  // namespace
}  // namespace kestry::workspace
