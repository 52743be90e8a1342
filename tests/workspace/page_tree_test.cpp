// The page tree: folders on disk and page ids of the database, nested and ordered.
#include "workspace/page_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "support/workspace_commands.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

// Compares the JSON of build_workspace_tree with real folders on disk and page rows in the
// database, which the tests set up separately. In the dumped string a folder is an array: its
// name, then its subfolders, then its pages as plain strings. The last two tests use the commands
// instead, on a workspace from make_workspace rather than root_.
class PageTree : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = dir() / "tree";
    fs::create_directories(root_ / ".kestry");
  }
  // Writes rows only: a folder named in an id is on disk only if add_folders made it. A failed
  // ASSERT leaves this helper, not the calling test.
  void add_pages(std::initializer_list<const char*> ids) {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    for (const char* id : ids)
      ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title) VALUES (?, 'x')", {id}));
  }
  void add_folders(std::initializer_list<const char*> paths) {
    for (const char* p : paths) fs::create_directories(root_ / p);
  }
  std::string tree() { return dump_json(*build_workspace_tree(root_.string())); }
  fs::path root_;
};

TEST_F(PageTree, FoldersFirstThenPagesNested) {
  add_folders({"Projects/Archive"});
  add_pages({"Welcome", "Projects/Plan", "Projects/Archive/Old"});
  EXPECT_EQ(tree(), R"([["Projects",["Archive","Old"],"Plan"],"Welcome"])");
}

// Virtual and Deep come from the page id alone, and Empty is listed without a page. Ideas is both
// folder and page, so it appears twice. Pages sort by bytes: B, Ideas, a.
TEST_F(PageTree, ImpliedAndEmptyFoldersAndNameClashes) {
  add_folders({"Empty", "Ideas"});
  add_pages({"Virtual/Deep/Page", "Ideas", "B", "a"});
  EXPECT_EQ(tree(), R"([["Empty"],["Ideas"],["Virtual",["Deep","Page"]],"B","Ideas","a"])");
}

TEST_F(PageTree, IdsOfEveryShape) {
  struct Case {
    std::vector<std::string> folders;
    std::vector<std::string> ids;
    const char* tree;
  };
  // Ids are split at each slash without cleaning: /b is page b in a folder with an empty name, and
  // a/ is a page with an empty name in a. A part that starts with a dot hides its page, so only y.
  // is left under x.
  const std::vector<Case> cases = {
      {{}, {"/b", "a"}, R"([[""],"b","a"])"},
      {{}, {"//x", "x"}, R"([[""],"x","x"])"},
      {{}, {"a//b", "a/c"}, R"([["a",["","b"],"c"]])"},
      {{}, {"a/", "a/b/"}, R"([["a",["b",""],""]])"},
      {{"a/b"}, {"a/b", "a/B", "a/b/c"}, R"([["a",["b","c"],"B","b"]])"},
      {{}, {"n/é", "n/z", "n/Z", "n/e"}, R"([["n","Z","e","z","é"]])"},
      {{}, {"x/.y", "x/y.", "x/..", "x/./z"}, R"([["x","y."]])"},
      {{"m", "m/n"}, {}, R"([["m",["n"]]])"},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::create_directories(root_ / ".kestry");
    // The database was just deleted and is made again at the same path, so that path must not
    // still count as having its tables.
    db::schema_ensured_paths().forget((root_ / ".kestry" / "kestry.db").string());
    for (const std::string& f : c.folders) fs::create_directories(root_ / f);
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    for (const std::string& id : c.ids)
      ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title) VALUES (?, 'x')", {id}));
    EXPECT_EQ(tree(), c.tree) << c.tree;
  }
}

TEST_F(PageTree, HiddenAndSystemFoldersAndStrayFilesAreLeftOut) {
  // The system folders are spelled in unusual letter case on purpose: the match must ignore case.
  // A hidden part anywhere in an id hides the page, as Keep/.hidden/y shows.
  add_folders({".git/objects", ".obsidian", "$Recycle.Bin", "SYSTEM VOLUME INFORMATION", "Keep"});
  add_pages({".trash/x", "Keep/.hidden/y", "Keep/z"});
  test::write_file_text(root_ / "Loose.md", "no row");
  fs::create_symlink(root_ / "Keep", root_ / "Link");
  EXPECT_EQ(tree(), R"([["Keep","z"]])");
}

TEST_F(PageTree, DeepFoldersStopAtTheLimit) {
  fs::path deep = root_;
  for (int i = 0; i < 70; ++i) deep /= "d";
  fs::create_directories(deep);
  const Json built = *build_workspace_tree(root_.string());
  // Counting the nesting directly: folders down to the 65th level are listed.
  int depth = 0;
  const Json* folder = &built[0];
  while (folder->is_array()) {
    ++depth;
    // Element 0 is the name and element 1 the first subfolder, so an array of one element is the
    // deepest folder listed. It is already counted, which gives 65 of the 70 made.
    if (folder->size() < 2) break;
    folder = &(*folder)[1];
  }
  EXPECT_EQ(depth, 65);
}

TEST_F(PageTree, NothingWhileLockedOrLost) {
  add_folders({"Shown"});
  db::install_vault_setup(std::make_shared<db::test::FakeVaultSetUp>());
  // The folder Shown is on disk all along, so the empty answer comes from the installed setup;
  // taking it away brings the folder back.
  EXPECT_EQ(tree(), "[]");
  db::install_vault_setup(nullptr);
  EXPECT_EQ(tree(), R"([["Shown"]])");
  EXPECT_EQ(dump_json(*build_workspace_tree((dir() / "nowhere").string())), "[]");
}

// An unreadable database is not an empty workspace: the command answers its error, and the
// bootstrap state keeps its shape with an empty tree.
TEST_F(PageTree, AnUnreadableDatabaseIsAnsweredWithItsError) {
  const fs::path root = make_workspace();
  test::write_file_text(root / ".kestry" / "kestry.db", std::string(8192, 'x'));
  EXPECT_EQ(call("get_workspace_tree"), "error file is not a database");
  const Json state = value("get_bootstrap_state");
  EXPECT_EQ(state["tree"], Json::array());
}

TEST_F(PageTree, TheCommandsTellWhenTheWorkspaceIsGone) {
  // With no workspace chosen yet the answer is empty and no event is sent. The event further down
  // needs a workspace that was there and lost its .kestry folder.
  EXPECT_EQ(call("get_workspace_tree"), "ok []");
  EXPECT_TRUE(events().empty());
  const fs::path root = make_workspace();
  EXPECT_EQ(call("get_vault_tree"), R"(ok ["Welcome"])") << "the new workspace's first page";
  ASSERT_EQ(call("create_note", Json{{"relativePath", "Box"}, {"isFolder", true}}), "ok null");
  EXPECT_EQ(call("get_workspace_tree"), R"(ok [["Box"],"Welcome"])");
  fs::remove_all(root / ".kestry");
  EXPECT_EQ(call("get_workspace_tree"), "ok []");
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].name, "workspace-invalidated");
  EXPECT_EQ(dump_json(events()[0].payload),
            R"({"exists":true,"hasKestry":false,"workspacePath":)" + dump_json(Json(root.string())) +
                "}");
}

}  // namespace
}  // namespace kestry::workspace
