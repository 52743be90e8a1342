// The set-up commands: probing and choosing folders, creating a workspace's layout and
// activating it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/workspace_commands.h"
#include "workspace/welcome_page.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

// Drives the commands by name through `call`, which returns one string: "ok " with the JSON
// result, or "error " with the message. Because a reply alone proves little, the tests also look
// at the folders on disk, the rows of the pages table and the config snapshot. Creating or
// initializing a workspace makes it the active one, and that state carries through a test, so the
// order of calls matters: note commands act on whichever workspace was activated last.
class WorkspaceSetup : public test::WorkspaceCommands {};

TEST_F(WorkspaceSetup, NewWorkspaceLayout) {
  const fs::path root = make_workspace("fresh/nested");
  EXPECT_TRUE(fs::is_directory(root / ".kestry"));
  EXPECT_TRUE(fs::is_regular_file(root / ".kestry" / "kestry.db"));
  EXPECT_EQ(test::read_file_text(root / "Welcome.md"), welcome_page_markdown());

  const std::string manifest = test::read_file_text(root / ".kestry" / "workspace.json");
  std::vector<std::string> lines;
  // Splits on newlines and keeps empty pieces. When no newline is left, `end` becomes the size, so
  // the next `start` is size + 1 and the loop stops. A trailing newline would therefore add a
  // sixth, empty line and fail the count below.
  for (size_t start = 0, end; start <= manifest.size(); start = end + 1) {
    end = manifest.find('\n', start);
    if (end == std::string::npos) end = manifest.size();
    lines.push_back(manifest.substr(start, end - start));
  }
  // Must be an ASSERT, since the checks below index up to `lines[4]`.
  ASSERT_EQ(lines.size(), 5u) << manifest;
  EXPECT_EQ(lines[0], "{");
  // The creation time differs on every run, so only the key and the closing comma are pinned.
  EXPECT_TRUE(lines[1].starts_with("  \"created_at\": ") && lines[1].ends_with(",")) << lines[1];
  EXPECT_EQ(lines[2], "  \"markdownMirroring\": \"none\",");
  EXPECT_EQ(lines[3], "  \"version\": 1");
  EXPECT_EQ(lines[4], "}");

  const auto config = config::app_config_snapshot();
  EXPECT_EQ(config->workspace_path, root.string());
  EXPECT_EQ(config->markdown_generation_frequency, "none");
  EXPECT_EQ(config->workspace_markdown_mirroring->at(root.string()), "none");
  EXPECT_EQ(call("get_workspace_path"), "ok " + dump_json(Json(root.string())));
  EXPECT_EQ(call("get_vault_path"), "ok " + dump_json(Json(root.string())));
}

TEST_F(WorkspaceSetup, TheNewWorkspacesPagesAreThereWhenItAnswers) {
  const fs::path root = dir() / "chosen";
  // The folder holds a note before it becomes a workspace, so its page can only come from the
  // set-up scanning what is already there.
  fs::create_directories(root / "Old");
  test::write_file_text(root / "Old" / "Notes.md", "kept from before");
  ASSERT_EQ(call("initialize_new_workspace", Json{{"workspacePath", root.string()}}), "ok null");
  // Queried straight after the reply, without waiting: the pages have to be indexed before the
  // command answers. An id is the path relative to the root without ".md", and the title is its
  // last part, so Old/Notes.md gives "Old/Notes" and "Notes".
  EXPECT_EQ(rows(root, "SELECT id || '|' || title FROM pages ORDER BY id"),
            (std::vector<std::string>{"Old/Notes|Notes", "Welcome|Welcome"}));
  EXPECT_NE(call("create_note", Json{{"relativePath", "Welcome"}, {"isFolder", false}}),
            "ok null")
      << "the file and its row are there already";
}

TEST_F(WorkspaceSetup, CreatingAgainKeepsWhatIsThereAndActivates) {
  const fs::path root = make_workspace("again");
  // A new workspace starts with "none", so "normal" surviving to the end shows that the manifest
  // was not written afresh.
  set_mirroring(root, "normal");
  test::write_file_text(root / "Welcome.md", "my own welcome");
  ASSERT_EQ(call("save_note", Json{{"relativePath", "Kept"}, {"content", "kept"}}), "ok null");
  // Moves activation elsewhere; otherwise the path check at the end would pass even if the second
  // creation activated nothing.
  make_workspace("other");
  // Covers two spellings at once: `vaultPath` is accepted in place of `workspacePath`, and the
  // trailing slash is dropped before the path reaches the config.
  EXPECT_EQ(call("initialize_new_workspace", Json{{"vaultPath", root.string() + "/"}}), "ok null");
  EXPECT_EQ(test::read_file_text(root / "Welcome.md"), "my own welcome");
  EXPECT_EQ(rows(root, "SELECT content FROM pages WHERE id = 'Kept'"),
            std::vector<std::string>{"kept"});
  EXPECT_EQ(config::app_config_snapshot()->workspace_path, root.string());
  EXPECT_EQ(config::app_config_snapshot()->markdown_generation_frequency, "normal")
      << "the manifest's mode wins";
}

TEST_F(WorkspaceSetup, CreateAtPathCleansTheName) {
  // Not created here, so the first success below also shows that a missing parent is made along
  // with the workspace.
  const std::string parent = (dir() / "parent").string();
  const auto created = [&](const std::string& name) {
    return call("create_workspace_at_path",
                Json{{"parentDirectory", parent}, {"workspaceName", name}});
  };
  // Outer spaces are trimmed and the ":" and "?" removed, not replaced, which leaves "MyNotes".
  EXPECT_EQ(created("  My:Notes?  "), "ok " + dump_json(Json(parent + "/MyNotes")));
  EXPECT_TRUE(fs::is_directory(fs::path(parent) / "MyNotes" / ".kestry"));
  const std::string empty = "error Workspace name cannot be empty or contain only invalid characters.";
  // Each of these has nothing usable left after cleaning. Dots alone and ".kestry" count as empty
  // too, as they would point at the parent itself or at its metadata folder.
  for (const char* name : {" :*?<>| ", "\x01\x7F", ".", "...", ".kestry", " ./ "})
    EXPECT_EQ(created(name), empty) << name;
  // Two dots get the traversal error, unlike the one or three dots above.
  EXPECT_EQ(created(".."), std::string("error ") + kTraversalMessage);
  EXPECT_FALSE(fs::exists(fs::path(parent) / ".kestry")) << "the parent never became one";
  // Relies on the folder made by the first call. The full path follows the colon in the message.
  EXPECT_EQ(created("MyNotes"), "error COLLISION_KESTRY:" + parent + "/MyNotes");
  // Neither half names a system folder's full path by itself; the check has to see the joined
  // "/etc".
  EXPECT_EQ(call("create_workspace_at_path",
                 Json{{"parentDirectory", "/"}, {"workspaceName", "etc"}}),
            std::string("error ") + kSystemFolderMessage);
  EXPECT_EQ(call("create_workspace_at_path",
                 Json{{"parentDirectory", "/usr/kestry-made-this"}, {"workspaceName", "n"}}),
            std::string("error ") + kSystemFolderMessage);
  EXPECT_FALSE(fs::exists("/usr/kestry-made-this")) << "no parent made for a refused place";
}

TEST_F(WorkspaceSetup, FolderStatus) {
  const auto status = [&](const fs::path& p) {
    return dump_json(value("check_workspace_folder_status", Json{{"path", p.string()}}));
  };
  // Neither .git nor .kestry counts as content, so a folder holding just these two reports
  // `isEmpty` as true, while the unremarkable hidden file ".x" makes its folder non-empty.
  fs::create_directories(dir() / "tools" / ".git");
  fs::create_directories(dir() / "tools" / ".kestry");
  fs::create_directories(dir() / "hidden");
  test::write_file_text(dir() / "hidden" / ".x", "");
  test::write_file_text(dir() / "file", "");
  EXPECT_EQ(status(dir() / "tools"), R"({"exists":true,"isEmpty":true,"hasKestry":true})");
  // A path ending in .kestry is answered for the folder that contains it.
  EXPECT_EQ(status(dir() / "tools" / ".kestry"), R"({"exists":true,"isEmpty":true,"hasKestry":true})");
  EXPECT_EQ(status(dir() / "hidden"), R"({"exists":true,"isEmpty":false,"hasKestry":false})");
  // A plain file exists and reports itself empty, so `isEmpty` alone does not mean the path is a
  // usable folder.
  EXPECT_EQ(status(dir() / "file"), R"({"exists":true,"isEmpty":true,"hasKestry":false})");
  EXPECT_EQ(status(dir() / "missing"), R"({"exists":false,"isEmpty":true,"hasKestry":false})");
}

TEST_F(WorkspaceSetup, PathQueries) {
  EXPECT_EQ(call("validate_workspace_path", Json{{"path", "/data/notes/.kestry"}}),
            "ok \"/data/notes\"");
  EXPECT_EQ(call("validate_workspace_path", Json{{"path", "/usr/share"}}),
            std::string("error ") + kSystemFolderMessage);
  EXPECT_EQ(call("get_workspace_path"), "ok null");
  const fs::path root = make_workspace();
  EXPECT_EQ(call("is_workspace_initialized", Json{{"vaultPath", root.string() + "/"}}), "ok true");
  // Without a path the answer is false even while a workspace is active; there is no fallback to
  // the active one.
  EXPECT_EQ(call("is_workspace_initialized"), "ok false");
  // With its metadata folder gone the workspace is no longer reported, yet the config keeps the
  // path: the query looks at the disk and does not clear the setting.
  fs::remove_all(root / ".kestry");
  EXPECT_EQ(call("get_workspace_path"), "ok null");
  EXPECT_EQ(config::app_config_snapshot()->workspace_path, root.string());
  EXPECT_EQ(call("get_default_workspace_path"),
            "ok " + dump_json(Json(default_workspace_dir().string())));
  EXPECT_EQ(call("get_default_vault_path"), call("get_default_workspace_path"));
  EXPECT_EQ(call("get_default_parent_directory"), "ok " + dump_json(Json(documents_dir().string())));
}

TEST_F(WorkspaceSetup, FolderPickers) {
  // Answers are queued and used up in order, one per dialog. The picked folder need not exist, and
  // a trailing .kestry is taken off for the workspace picker.
  h_.fakes.dialogs.push_folder_answer((dir() / "picked" / ".kestry").string());
  EXPECT_EQ(call("select_workspace_folder"), "ok " + dump_json(Json((dir() / "picked").string())));
  h_.fakes.dialogs.push_folder_answer(std::nullopt);
  EXPECT_EQ(call("select_vault_folder"), "ok null");
  h_.fakes.dialogs.push_folder_answer((dir() / "p" / ".kestry").string());
  // The parent picker, by contrast, returns the choice untouched, .kestry included.
  EXPECT_EQ(call("select_parent_directory", Json{{"defaultPath", (dir() / "none").string()}}),
            "ok " + dump_json(Json((dir() / "p" / ".kestry").string())));
  // No answer is queued for this fourth dialog, so it ends like a cancelled one; the call is made
  // for the start folder it records.
  EXPECT_EQ(call("select_parent_directory", Json{{"defaultPath", dir().string()}}), "ok null");

  const auto requests = h_.fakes.dialogs.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].title, "Select Kestry Workspace Folder");
  EXPECT_EQ(requests[0].kind, platform::FileDialogKind::pick_folder);
  EXPECT_EQ(requests[1].title, "Select Kestry Workspace Folder");
  EXPECT_EQ(requests[2].title, "Select Workspace Parent Folder");
  EXPECT_EQ(requests[2].start_folder, std::nullopt) << "a missing folder is not a start";
  EXPECT_EQ(requests[3].start_folder, dir().string());
}

TEST_F(WorkspaceSetup, ActivationRefusals) {
  fs::create_directories(dir() / "fake");
  // A file named .kestry does not make a workspace; it has to be a directory.
  test::write_file_text(dir() / "fake" / ".kestry", "not a folder");
  EXPECT_EQ(call("initialize_workspace", Json{{"workspacePath", (dir() / "fake").string()}}),
            "error Cannot activate workspace: workspace is not initialized");
  EXPECT_EQ(call("initialize_workspace", Json{{"workspacePath", "/"}}),
            std::string("error ") + kSystemFolderMessage);
  EXPECT_EQ(call("initialize_workspace"), "error Workspace path must be provided");
  EXPECT_EQ(call("initialize_new_workspace", Json{{"workspacePath", "/proc/x"}}),
            std::string("error ") + kSystemFolderMessage);
  test::write_file_text(dir() / "plainfile", "");
  // Only the start of the message is compared, leaving the failure detail after the colon open.
  EXPECT_TRUE(call("initialize_new_workspace", Json{{"workspacePath", (dir() / "plainfile").string()}})
                  .starts_with("error Failed to create .kestry directory: "));
}

TEST_F(WorkspaceSetup, ActivationTakesTheFavouritesOfTheFolder) {
  const fs::path root = make_workspace("Fav");
  // Makes the later call a real switch back to "Fav", after the favourites have been stored.
  make_workspace("other");
  (void)config::update_app_config([&](config::AppConfig& c) {
    // The key differs from the real folder in case and by a trailing slash, "fav/" against "Fav",
    // and must still be matched to it.
    c.workspace_favorites = std::map<std::string, std::vector<std::string>>{
        {(dir() / "fav").string() + "/", {"a", "b"}}};
  });
  ASSERT_EQ(call("initialize_workspace", Json{{"workspacePath", root.string()}}), "ok null");
  EXPECT_EQ(config::app_config_snapshot()->favorites, (std::vector<std::string>{"a", "b"}));
}

TEST_F(WorkspaceSetup, OnboardingCommands) {
  EXPECT_EQ(call("open_onboarding_modal"), "ok null");
  EXPECT_EQ(call("close_onboarding_window"), "ok null");
  EXPECT_EQ(call("complete_onboarding"), "ok null");
  // All three commands reply with the same null, so the stored flag is what shows that completing
  // had an effect.
  EXPECT_EQ(config::app_config_snapshot()->has_completed_onboarding, true);
}

}  // namespace
}  // namespace kestry::workspace
