// Creating pages and folders: collisions, the Welcome page, stale records, mirror files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/db_test_support.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "support/file_text.h"
#include "workspace/manifest.h"
#include "workspace/pages/page_create.h"
#include "workspace/welcome_page.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;

// Creates pages and folders in an opened workspace through create_page_entry, then checks what
// each call left behind. The create helper flattens the result into "ok" or the error text, while
// row and content read the database through the fixture's connection. Other checks look at the
// search index, the local operation journal and the directory tree under root(). Mirroring stays
// off until a test writes the manifest, so the tests before that find their pages in rows and not
// in files.
class PageCreate : public db::test::OpenedWorkspace {
 protected:
  void SetUp() override {
    OpenedWorkspace::SetUp();
    // Operations journaled while the workspace was opened would shift the count and the indexes
    // the tests rely on.
    db::clear_journaled_local_ops();
  }
  fs::path root() const { return ws.path(); }
  std::string create(const std::string& path, bool folder = false) {
    auto made = create_page_entry(ws.path(), path, folder);
    return made ? "ok" : made.message();
  }
  // In SQLite, joining NULL with || makes the whole text NULL, so a root page needs the COALESCE:
  // "Plan" reads as "Plan|NULL|restricted|0".
  std::string row(const std::string& id) {
    auto v = db::query_text_list(*conn,
                                 "SELECT title || '|' || COALESCE(parent_id, 'NULL') || '|' || "
                                 "cover_width || '|' || edit_count FROM pages WHERE id = ?",
                                 {id});
    return v.empty() ? "<none>" : v[0];
  }
  std::string content(const std::string& id) {
    auto v = db::query_text_list(*conn, "SELECT content FROM pages WHERE id = ?", {id});
    return v.empty() ? "<none>" : v[0];
  }
};

TEST_F(PageCreate, PagesAndFoldersFromTheirPaths) {
  EXPECT_EQ(create("Plan.md"), "ok");
  EXPECT_EQ(row("Plan"), "Plan|NULL|restricted|0");
  EXPECT_EQ(create("Box.md", true), "ok");
  EXPECT_TRUE(fs::is_directory(root() / "Box"));
  EXPECT_EQ(row("Box"), "<none>") << "a folder has no row";
  EXPECT_EQ(create("a/b/c"), "ok");
  EXPECT_TRUE(fs::is_directory(root() / "a" / "b"));
  EXPECT_EQ(row("a/b/c"), "c|a/b|restricted|0");
  EXPECT_EQ(db::query_text_list(*conn, "SELECT title FROM pages_fts WHERE id = 'a/b/c'", {}),
            std::vector<std::string>{"c"});

  auto ops = db::journaled_local_ops();
  // One operation per create call: the directories a and a/b, made on the way to a/b/c, add none
  // of their own.
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(std::get<db::UpsertNoteOp>(ops[0]).relative_path, "Plan");
  EXPECT_EQ(std::get<db::UpsertNoteOp>(ops[0]).cover_width, "restricted");
  EXPECT_EQ(std::get<db::CreateFolderOp>(ops[1]).relative_path, "Box");
}

TEST_F(PageCreate, TakenNamesAreRefusedWithTheirKind) {
  fs::create_directories(root() / "Ideas");
  kestry::test::write_file_text(root() / "Notes.md", "");
  // A row with no file behind it still takes the name, and the message then says "page" where a
  // file or directory gives "item".
  ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title) VALUES ('Row', 'Row')"));
  EXPECT_EQ(create("Ideas"), "An item named 'Ideas' already exists in this directory");
  EXPECT_EQ(create("Notes", true), "An item named 'Notes' already exists in this directory");
  EXPECT_EQ(create("Row"), "A page named 'Row' already exists in this directory");
  EXPECT_EQ(create("../up"), "Directory traversal (..) is not permitted in vault paths");
  EXPECT_EQ(create(""), "A page or folder path is required");
  EXPECT_EQ(create(".kestry/blobs", true), db::kDataFolderPageMessage);
  EXPECT_EQ(create("./.kestry.md"), db::kDataFolderPageMessage);
  // Each refusal has to come before the journal is written, or sync would be handed a page that
  // does not exist.
  EXPECT_TRUE(db::journaled_local_ops().empty());
}

TEST_F(PageCreate, WelcomeAtAnyDepthButOnlyWithThatExactTitle) {
  EXPECT_EQ(create("Welcome"), "ok");
  EXPECT_EQ(create("Projects/Welcome.md"), "ok");
  EXPECT_EQ(create("welcome"), "ok");
  EXPECT_EQ(content("Welcome"), welcome_page_html());
  EXPECT_EQ(content("Projects/Welcome"), welcome_page_html());
  // Ids differ by case, so "welcome" gets its own row beside "Welcome", with empty content.
  EXPECT_EQ(content("welcome"), "");
  EXPECT_EQ(db::query_text_list(*conn, "SELECT item_id FROM item_tags", {}).size(), 0u)
      << "tags come with the first save";
}

TEST_F(PageCreate, AnIdOnceMovedAwayCanBeUsedAgain) {
  ASSERT_TRUE(conn->execute(
      "INSERT INTO _sync_renames (old_path, new_path, updated_hlc) VALUES ('Old', 'New', 'h')"));
  EXPECT_EQ(create("Old"), "ok");
  // A row left here would go on sending Old to New, although Old is a page in its own right again.
  EXPECT_TRUE(db::query_text_list(*conn, "SELECT new_path FROM _sync_renames", {}).empty());
}

TEST_F(PageCreate, MirrorFilesOnlyWhileMirroringIsOn) {
  EXPECT_EQ(create("quiet"), "ok");
  EXPECT_FALSE(fs::exists(root() / "quiet.md"));
  // The next create must honour the new setting without the workspace being opened again.
  ASSERT_TRUE(write_manifest(root(), {{"markdownMirroring", "normal"}}));
  EXPECT_EQ(create("Welcome"), "ok");
  EXPECT_EQ(create("empty"), "ok");
  EXPECT_EQ(kestry::test::read_file_text(root() / "Welcome.md"), welcome_page_markdown());
  // An empty page still gets its file, with zero bytes and no front matter for the default cover
  // width.
  EXPECT_TRUE(fs::exists(root() / "empty.md"));
  EXPECT_EQ(kestry::test::read_file_text(root() / "empty.md"), "");
}

}  // namespace
}  // namespace kestry::workspace::pages
