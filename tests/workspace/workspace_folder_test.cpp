// Which folders may become workspaces, where new ones go, and the path keys of the
// configuration.
#include "workspace/workspace_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;

// Runs the folder rules against a made-up environment, so the home folder is whatever a test says
// it is. A map becomes the lookup function that the workspace code takes; the function owns its
// copy of the map and stays valid after the argument is gone. The first tests judge paths by their
// text, and later ones use a temporary folder for links, the user-dirs file and the `.kestry`
// folder.
config::EnvLookup lookup(Env env) {
  return [env = std::move(env)](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

// Folds both outcomes into one string for the tables. The "ok " prefix keeps an accepted path
// apart from an error text, and what follows is the path as the validator returns it, so "~/Notes"
// shows that the tilde is not expanded.
std::string validated(std::string_view path, const Env& env) {
  auto result = validate_workspace_dir(path, lookup(env));
  return result ? "ok " + *result : result.message();
}

constexpr const char* ROOT = kSystemFolderMessage;
constexpr const char* DOTS = kTraversalMessage;

TEST(WorkspaceLocation, TextRules) {
  const Env env = {{"HOME", "/home/ada"}, {"WINDIR", "C:\\Windows"}};
  // Matching ignores case and goes by whole components: "/HOME/Ada/" is the home folder, while
  // "/usrdata" and "C:\Windows.old" only begin like a refused name. Program Files and ProgramData
  // are refused on other drives too, and ".." is refused wherever it stands. A trailing ".kestry"
  // is cut off to give the workspace around it, but only in that exact case.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ROOT},
      {"  \t ", ROOT},
      {"..\\Notes", DOTS},
      {"D:\\Work\\..\\Notes", DOTS},
      {"/srv/a/../b", DOTS},
      {"~", ROOT},
      {"~/Notes", "ok ~/Notes"},
      {"C:\\", ROOT},
      {"C:/", ROOT},
      {"C:", ROOT},
      {"/", ROOT},
      {"\\", ROOT},
      {"//", ROOT},
      {"C:\\Users", ROOT},
      {"c:\\USERS\\", ROOT},
      {"D:\\Program Files", ROOT},
      {"E:\\ProgramData", ROOT},
      {"C:\\Users\\ada\\Notes", "ok C:\\Users\\ada\\Notes"},
      {"C:\\Windows\\System32", ROOT},
      {"c:/windows", ROOT},
      {"C:\\Windows.old", "ok C:\\Windows.old"},
      {"/usr/local/notes", ROOT},
      {"/Library", ROOT},
      {"/usrdata", "ok /usrdata"},
      {"/etc", ROOT},
      {"/proc/self", ROOT},
      {"/dev/shm/x", ROOT},
      {"/bin", ROOT},
      {"/home/ada", ROOT},
      {"/HOME/Ada/", ROOT},
      {"/home/ada/Notes", "ok /home/ada/Notes"},
      {"/home/bob", "ok /home/bob"},
      {"/work/notes/.kestry", "ok /work/notes"},
      {"/work/notes/.kestry/", "ok /work/notes"},
      {"/work/notes/.Kestry", "ok /work/notes/.Kestry"},
  };
  for (const auto& [path, answer] : cases) EXPECT_EQ(validated(path, env), answer) << path;
}

TEST(WorkspaceLocation, SharedParentsOnlyAsThemselves) {
  // Unlike "/usr", where "/usr/local/notes" is refused as well, these folders are refused only
  // themselves, with or without a trailing slash.
  for (const char* folder : {"/home", "/tmp", "/mnt", "/media", "/opt", "/srv", "/run", "/root"}) {
    EXPECT_EQ(validated(folder, {}), ROOT) << folder;
    EXPECT_EQ(validated(std::string(folder) + "/", {}), ROOT) << folder;
    EXPECT_EQ(validated(std::string(folder) + "/notes", {}), "ok " + std::string(folder) + "/notes")
        << folder;
  }
}

TEST(WorkspaceLocation, FoldersReachedThroughLinksCount) {
  test::TempDir dir;
  // The text of these paths breaks no rule, so a refusal can only come from where the links lead.
  fs::create_symlink("/etc", dir.path() / "config");
  fs::create_symlink("/", dir.path() / "top");
  fs::create_directories(dir.path() / "me");
  const Env env = {{"HOME", (dir.path() / "me").string()}};
  EXPECT_EQ(validated((dir.path() / "config").string(), env), ROOT);
  EXPECT_EQ(validated((dir.path() / "top").string(), env), ROOT);
  EXPECT_EQ(validated((dir.path() / "me" / ".").string(), env), ROOT) << "the home folder itself";
  // This folder is never created, so a path need not exist to be accepted.
  EXPECT_EQ(validated((dir.path() / "me" / "notes").string(), env),
            "ok " + (dir.path() / "me" / "notes").string());
  // USERPROFILE names the home folder before HOME does.
  EXPECT_EQ(validated("/home/ada", {{"USERPROFILE", "/elsewhere"}, {"HOME", "/home/ada"}}),
            "ok /home/ada");
}

// The steps build on each other in one temporary home, and each write replaces the settings of the
// step before. With no source set the answer is "Documents" under the home folder, and without a
// home folder it lies under the application's data folder.
TEST(WorkspaceLocation, DocumentsFolder) {
  test::TempDir dir;
  const std::string home = (dir.path() / "home").string();
  EXPECT_EQ(documents_dir(lookup({{"HOME", home}})), fs::path(home) / "Documents");
  EXPECT_EQ(documents_dir(lookup({{"HOME", home}, {"XDG_DOCUMENTS_DIR", "/data/docs"}})),
            fs::path("/data/docs"));
  fs::create_directories(fs::path(home) / ".config");
  // The "$HOME" in the file is replaced by the home folder of the lookup, and the comment line is
  // skipped.
  test::write_file_text(fs::path(home) / ".config" / "user-dirs.dirs",
                        "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(documents_dir(lookup({{"HOME", home}})), fs::path(home + "/Dokumente"));
  test::write_file_text(fs::path(home) / ".config" / "user-dirs.dirs",
                        "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
  EXPECT_EQ(documents_dir(lookup({{"HOME", home}})), fs::path(home) / "Documents")
      << "a documents folder equal to the home folder means none";
  const std::string config = (dir.path() / "cfg").string();
  fs::create_directories(config);
  // The file in ~/.config still names the home folder itself, so "/srv/papers" can only come from
  // the folder in XDG_CONFIG_HOME.
  test::write_file_text(fs::path(config) / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/papers\"\n");
  EXPECT_EQ(documents_dir(lookup({{"HOME", home}, {"XDG_CONFIG_HOME", config}})),
            fs::path("/srv/papers"));
  EXPECT_EQ(default_workspace_dir(lookup({{"HOME", home}, {"XDG_CONFIG_HOME", config}})),
            fs::path("/srv/papers/kestry-workspace"));
  EXPECT_EQ(documents_dir(lookup({})), config::app_data_dir() / "Documents");
}

TEST(WorkspaceLocation, PathKeys) {
  EXPECT_EQ(normalized_path_key("C:\\Work\\Notes\\"), "c:/work/notes");
  // Lower-casing reaches beyond ASCII, and a run of trailing slashes goes as a whole.
  EXPECT_EQ(normalized_path_key("/Data/ÄRGER//"), "/data/ärger");
  EXPECT_EQ(without_trailing_separators("/a/b/\\/"), "/a/b");
}

TEST(WorkspaceLocation, ConfiguredPathInitialised) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "ws" / ".kestry");
  const std::string ws = (dir.path() / "ws").string();
  EXPECT_FALSE(is_configured_path_initialized(std::nullopt, std::nullopt));
  // A trailing separator of either kind does not hide the `.kestry` folder, and the second path is
  // used when the first is absent.
  EXPECT_TRUE(is_configured_path_initialized(ws + "/", std::nullopt));
  EXPECT_TRUE(is_configured_path_initialized(std::nullopt, ws + "\\"));
  EXPECT_FALSE(is_configured_path_initialized(dir.path().string(), ws)) << "the first one counts";
}

}  // namespace
}  // namespace kestry::workspace
