// The page commands that change pages, against a real workspace: what moves on disk and in the rows, what is
// refused, and what is handed to sync.
#include "workspace/pages/page_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "db/page_fts.h"
#include "db/page_id.h"
#include "support/workspace_commands.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// Runs the page commands by name, as a caller would, and then looks at the three places they
// change: the rows, the mirror files and the journal of operations for sync. The helpers wrap
// single commands, while sql() goes round them to plant rows, links or triggers that the commands
// would not make. A trigger or a deferred foreign key makes a database step fail at a chosen
// moment, and injected file faults do the same for the disk. Most of the failure tests then check
// that rows and files still agree.
class PageCommands : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("notes", /*mirroring=*/true);
    drop_welcome_page(root_);
    // Leaves the journal empty after the setup, so op_kinds() reports only what the test itself
    // does.
    db::clear_journaled_local_ops();
  }
  std::string create(const std::string& path, bool folder = false) {
    return call("create_note", Json{{"relativePath", path}, {"isFolder", folder}});
  }
  // Content and metadata are Json rather than strings so that a test can send null or a value of
  // the wrong type.
  std::string save(const std::string& path, Json content, Json metadata = nullptr) {
    return call("save_note",
                Json{{"relativePath", path}, {"content", content}, {"metadata", metadata}});
  }
  std::string remove(const std::string& path) {
    return call("delete_note", Json{{"relativePath", path}});
  }
  std::string rename(const std::string& from, const std::string& to) {
    return call("rename_note", Json{{"oldRelativePath", from}, {"newRelativePath", to}});
  }
  Rows ids() { return rows(root_, "SELECT id FROM pages ORDER BY id"); }
  // Takes several statements at once and writes straight to the tables, so no mirror file is
  // written and no operation is recorded by a command.
  void sql(const std::string& statement) {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(statement)) << statement;
  }
  fs::path root_;
};

TEST_F(PageCommands, TheWorkspaceIsTestedFirst) {
  // Only .kestry goes; the workspace folder stays, which is why the event's payload still says
  // that it exists.
  fs::remove_all(root_ / ".kestry");
  EXPECT_EQ(create("a"), "error Workspace directory or .kestry does not exist on disk");
  EXPECT_EQ(event_names(), Rows{"workspace-invalidated"});
  EXPECT_EQ(events()[0].payload["exists"], true);
  (void)config::update_app_config([](config::AppConfig& c) { c.workspace_path.reset(); });
  // With no workspace set, save, delete and rename answer an error, while the favourite command
  // below passes over it and answers success.
  EXPECT_EQ(save("a", "x"), "error No active workspace configured");
  EXPECT_EQ(remove("a"), "error No active workspace configured");
  EXPECT_EQ(rename("a", "b"), "error No active workspace configured");
  EXPECT_EQ(call("set_page_favorite", Json{{"relativePath", "a"}, {"isFavorite", true}}),
            "ok null");
}

TEST_F(PageCommands, SaveReadsItsCoverChangesFromMetadata) {
  ASSERT_EQ(save("p", "x", Json{{"coverImage", "c.png"}, {"coverWidth", "wide"}}), "ok null");
  const auto covers = [&] {
    return rows(root_, "SELECT COALESCE(cover_image, 'NULL') || '|' || cover_width FROM pages");
  };
  EXPECT_EQ(covers(), Rows{"c.png|wide"});
  // A width that is not a string is ignored, and so is metadata that is an array in the next save.
  // Neither may clear the cover.
  ASSERT_EQ(save("p", nullptr, Json{{"coverWidth", 3}, {"other", "x"}}), "ok null");
  EXPECT_EQ(covers(), Rows{"c.png|wide"});
  ASSERT_EQ(save("p", nullptr, Json::array({"a", "b"})), "ok null");
  EXPECT_EQ(covers(), Rows{"c.png|wide"});
  // An explicit null differs from a missing key: it clears the image and puts the width back to
  // restricted.
  ASSERT_EQ(save("p", nullptr, Json{{"coverImage", nullptr}, {"coverWidth", nullptr}}), "ok null");
  EXPECT_EQ(covers(), Rows{"NULL|restricted"});
  // All four saves count as edits, also the two that changed neither content nor cover.
  EXPECT_EQ(rows(root_, "SELECT edit_count || '' FROM pages"), Rows{"4"});
}

TEST_F(PageCommands, DeleteTakesThePageAndEverythingBelowItExactly) {
  // The neighbours are near misses for the delete of Notes: Notes2 and NotesArchive share its
  // letters without the slash, and notes differs only in case. The pair a-b and a_b is there
  // because an underscore in a LIKE pattern matches any one character.
  for (const char* id : {"Notes/a", "Notes/b/c", "Notes2", "NotesArchive/x", "notes/lower", "a-b/y",
                         "a_b/z"})
    ASSERT_EQ(save(id, "text"), "ok null") << id;
  sql("INSERT INTO tasks (id, title, page_id) VALUES ('t1', 'T', 'Notes/a');"
      "INSERT INTO events (id, title, start_time, end_time, page_id) VALUES "
      "('e1', 'E', 's', 'e', 'Notes/b/c');"
      "INSERT INTO item_pages (item_id, item_type, page_id) VALUES ('t1', 'task', 'Notes/a'), "
      "('t2', 'task', 'Notes2');"
      "INSERT INTO tags (id, name) VALUES ('g', 'g');"
      "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES ('g', 'Notes/a', 'page');"
      "INSERT OR IGNORE INTO _note_shadows VALUES ('Notes/a', 'h', 'c', 'x');");
  ASSERT_EQ(remove("Notes"), "ok null");
  EXPECT_FALSE(fs::exists(root_ / "Notes"));
  EXPECT_EQ(ids(), (Rows{"Notes2", "NotesArchive/x", "a-b/y", "a_b/z", "notes/lower"}));
  // The task and the event outlive their page and only lose the reference, whereas link rows in
  // item_pages and item_tags are deleted with it.
  EXPECT_EQ(rows(root_, "SELECT COALESCE(page_id, 'NULL') FROM tasks"), Rows{"NULL"});
  EXPECT_EQ(rows(root_, "SELECT COALESCE(page_id, 'NULL') FROM events"), Rows{"NULL"});
  EXPECT_EQ(rows(root_, "SELECT page_id FROM item_pages"), Rows{"Notes2"});
  EXPECT_TRUE(rows(root_, "SELECT item_id FROM item_tags").empty());
  EXPECT_TRUE(rows(root_, "SELECT relative_path FROM _note_shadows WHERE relative_path GLOB 'Notes/*'").empty());
  EXPECT_EQ(rows(root_, "SELECT id FROM pages_fts WHERE id GLOB 'Notes/*'").size(), 0u);

  // Only a_b/z may go; a-b/y would go too if the underscore were taken as a wildcard.
  ASSERT_EQ(remove("a_b"), "ok null");
  EXPECT_EQ(ids(), (Rows{"Notes2", "NotesArchive/x", "a-b/y", "notes/lower"}));
  EXPECT_EQ(op_kinds().back(), "deleteNoteOrFolder");
}

TEST_F(PageCommands, AFolderDeleteTakesAllItsRowsOrNone) {
  // A trigger makes one statement of the delete fail part-way through. A failure the delete
  // passes over undoes that statement whole and nothing else; one that ends the transaction
  // undoes the whole delete, files included, and is answered.
  const Rows all = {"Folder/a", "Folder/b", "Folder/c", "Keep"};
  // After the delete, pages holds the ids still in the table, indexed those in the search index,
  // and linked the pages that tasks or item_pages still point to.
  struct Case {
    std::string trigger;
    std::string answer;
    Rows pages;
    Rows indexed;
    Rows linked;
  };
  // RAISE(FAIL) alone would keep the rows its statement had deleted before Folder/b; the second
  // case expects all four pages, so that statement is undone as a whole while the index and the
  // links are still cleared. RAISE(ROLLBACK) ends the transaction itself, so in the third case
  // everything stays.
  const std::vector<Case> cases = {
      {"", "ok null", {"Keep"}, {"Keep"}, {}},
      {"CREATE TRIGGER stop BEFORE DELETE ON pages WHEN old.id = 'Folder/b' "
       "BEGIN SELECT RAISE(FAIL, 'stop'); END",
       "ok null", all, {"Keep"}, {}},
      {"CREATE TRIGGER stop BEFORE DELETE ON item_pages BEGIN SELECT RAISE(ROLLBACK, 'stop'); END",
       "error The transaction was rolled back by SQLite", all, all, {"Folder/a", "Folder/c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trigger);
    for (const std::string& id : all) ASSERT_EQ(save(id, "text"), "ok null") << id;
    sql("INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'Folder/a');"
        "INSERT INTO item_pages (item_id, item_type, page_id) VALUES ('t', 'task', 'Folder/c');");
    if (!c.trigger.empty()) sql(c.trigger);

    EXPECT_EQ(remove("Folder"), c.answer);
    EXPECT_EQ(ids(), c.pages);
    EXPECT_EQ(rows(root_, "SELECT id FROM pages_fts ORDER BY id"), c.indexed);
    // Joins both kinds of link in one list: the task gives Folder/a and item_pages gives Folder/c,
    // so a link lost from either table shows.
    EXPECT_EQ(rows(root_, "SELECT page_id FROM tasks WHERE page_id IS NOT NULL UNION "
                          "SELECT page_id FROM item_pages ORDER BY 1"),
              c.linked);
    // The files follow the answer, not the rows: in the second case the pages rows stay, yet the
    // delete was committed and the files are gone.
    EXPECT_EQ(fs::exists(root_ / "Folder" / "a.md"), c.answer != "ok null");

    // The trigger has to be dropped first, or it would stop the deletes that clean up for the next
    // case.
    sql("DROP TRIGGER IF EXISTS stop; DELETE FROM pages; DELETE FROM pages_fts; "
        "DELETE FROM tasks; DELETE FROM item_pages;");
    fs::remove_all(root_ / "Folder");
  }
}

TEST_F(PageCommands, ARenameThatLosesItsTransactionMovesNothing) {
  ASSERT_EQ(save("Folder/a", "text"), "ok null");
  ASSERT_EQ(save("Folder/b", "text"), "ok null");
  // The trigger fires when the rename points the task at the new id, and rolls back the whole
  // transaction rather than one statement.
  sql("INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'Folder/b');"
      "CREATE TRIGGER stop BEFORE UPDATE ON tasks BEGIN SELECT RAISE(ROLLBACK, 'stop'); END");
  // The two saves were journaled; clearing them lets the empty list at the end prove that the
  // failed rename recorded nothing.
  db::clear_journaled_local_ops();
  EXPECT_EQ(rename("Folder", "Moved"), "error The transaction was rolled back by SQLite");
  EXPECT_EQ(ids(), (Rows{"Folder/a", "Folder/b"}));
  EXPECT_EQ(rows(root_, "SELECT page_id FROM tasks"), Rows{"Folder/b"});
  EXPECT_TRUE(fs::exists(root_ / "Folder" / "a.md"));
  EXPECT_FALSE(fs::exists(root_ / "Moved"));
  EXPECT_TRUE(op_kinds().empty());
}

TEST_F(PageCommands, DeletingAPageRemovesItsFilesAndKeepsItsTasks) {
  ASSERT_EQ(save("Plan", "text"), "ok null");
  // The delete is asked for Plan.md, which is cleaned to the id Plan, and it must take this
  // doubled name along with the normal mirror file.
  test::write_file_text(root_ / "Plan.md.md", "stray");
  sql("INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'Plan')");
  ASSERT_EQ(remove("Plan.md"), "ok null");
  EXPECT_FALSE(fs::exists(root_ / "Plan.md"));
  EXPECT_FALSE(fs::exists(root_ / "Plan.md.md"));
  EXPECT_EQ(rows(root_, "SELECT title || '|' || COALESCE(page_id, 'NULL') FROM tasks"), Rows{"T|NULL"});
}

TEST_F(PageCommands, RenamesAFolderIntoAnotherWithEverythingThatPointsAtIt) {
  ASSERT_EQ(create("Work", true), "ok null");
  ASSERT_EQ(save("Work", "the page of the folder"), "ok null");
  ASSERT_EQ(save("Work/x", "<p>findable words</p>"), "ok null");
  ASSERT_EQ(save("Work/deep/y", "#tagged"), "ok null");
  // Shares the first four letters with Work but lies outside it, so it must keep its id.
  ASSERT_EQ(save("Workshop", "other"), "ok null");
  sql("INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'Work/x');"
      "INSERT INTO events (id, title, start_time, end_time, page_id) VALUES ('e', 'E', 's', 'e', "
      "'Work/deep/y');"
      "INSERT INTO item_pages (item_id, item_type, page_id) VALUES ('t', 'task', 'Work/x');"
      "UPDATE pages SET access_count = 7, is_favorite = 1 WHERE id = 'Work/x';");

  // Archive does not exist yet, so the rename also has to make the parent folder before it can
  // move anything.
  ASSERT_EQ(rename("Work", "Archive/Work"), "ok null");
  EXPECT_TRUE(fs::is_regular_file(root_ / "Archive" / "Work" / "x.md"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "Archive" / "Work.md"));
  EXPECT_FALSE(fs::exists(root_ / "Work"));
  EXPECT_EQ(ids(), (Rows{"Archive/Work", "Archive/Work/deep/y", "Archive/Work/x", "Workshop"}));
  // The access count and the favourite flag were set by hand; finding them under the new id shows
  // that the row was carried over, not made anew with defaults. The parent follows the new folder.
  EXPECT_EQ(rows(root_, "SELECT title || '|' || parent_id || '|' || access_count || '|' || "
                        "is_favorite FROM pages WHERE id = 'Archive/Work/x'"),
            Rows{"x|Archive/Work|7|1"});
  EXPECT_EQ(rows(root_, "SELECT page_id FROM tasks"), Rows{"Archive/Work/x"});
  EXPECT_EQ(rows(root_, "SELECT page_id FROM events"), Rows{"Archive/Work/deep/y"});
  EXPECT_EQ(rows(root_, "SELECT page_id FROM item_pages"), Rows{"Archive/Work/x"});
  // The tag came from the text #tagged in the page, and its link is keyed by page id, so it has to
  // be renamed too.
  EXPECT_EQ(rows(root_, "SELECT item_id FROM item_tags"), Rows{"Archive/Work/deep/y"});
  auto hits = db::search_pages_fts(root_.string(), "findable", 5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].id, "Archive/Work/x");
  EXPECT_EQ(op_kinds().back(), "renameNoteOrFolder");
}

TEST_F(PageCommands, RenameRefusalsComeBeforeAnythingMoves) {
  ASSERT_EQ(save("A", "a"), "ok null");
  ASSERT_EQ(save("B", "b"), "ok null");
  // Three ways for a name to be taken: a row without a file, a row below a folder that exists
  // nowhere else, and a file without a row. Each must be found and has its own message.
  sql("INSERT INTO pages (id, title) VALUES ('RowOnly', 'RowOnly')");
  sql("INSERT INTO pages (id, title) VALUES ('Rows/below', 'below')");
  test::write_file_text(root_ / "FileOnly.md", "");
  db::clear_journaled_local_ops();
  EXPECT_EQ(rename("A", "B"), "error An item named 'B' already exists in this directory");
  EXPECT_EQ(rename("A", "FileOnly"), "error An item named 'FileOnly' already exists in this directory");
  EXPECT_EQ(rename("A", "RowOnly"), "error A page named 'RowOnly' already exists in this directory");
  EXPECT_EQ(rename("A", "Rows"), "error A folder named 'Rows' already exists in this directory");
  EXPECT_EQ(rename("A", "A/inside"), std::string("error ") + kMoveIntoItselfMessage);
  EXPECT_EQ(rename("A", ""), std::string("error ") + kRootPageMessage);
  // A single dot and ./ both clean to an empty path, which is the workspace root, so they are
  // refused like the empty string.
  EXPECT_EQ(rename(".", "x"), std::string("error ") + kRootPageMessage);
  EXPECT_EQ(remove("./"), std::string("error ") + kRootPageMessage);
  EXPECT_EQ(remove(""), std::string("error ") + kRootPageMessage);
  EXPECT_EQ(rename("A", ".kestry/A"), std::string("error ") + db::kDataFolderPageMessage);
  EXPECT_EQ(remove(".kestry"), std::string("error ") + db::kDataFolderPageMessage);
  EXPECT_EQ(rename("A", "../out"), "error Directory traversal (..) is not permitted in vault paths");
  EXPECT_TRUE(fs::is_directory(root_ / ".kestry"));
  EXPECT_TRUE(fs::exists(root_ / "A.md"));
  EXPECT_EQ(ids(), (Rows{"A", "B", "RowOnly", "Rows/below"}));
  EXPECT_TRUE(op_kinds().empty());

  // The extension is dropped when the path is cleaned, so this is a rename of A to itself and must
  // not be refused because A exists.
  EXPECT_EQ(rename("A", "A.md"), "ok null");
  EXPECT_TRUE(op_kinds().empty()) << "the same id: nothing moved or recorded";
}

TEST_F(PageCommands, CaseOnlyRenamesAreStillCheckedForOtherFiles) {
  ASSERT_EQ(save("Plan", "upper"), "ok null");
  ASSERT_EQ(rename("Plan", "plan"), "ok null");
  EXPECT_EQ(ids(), Rows{"plan"});
  EXPECT_TRUE(fs::exists(root_ / "plan.md"));
  // Needs a file system that tells Plan.md from plan.md. The page is now a second file, so a
  // rename that differs only in case would overwrite another page and is refused.
  ASSERT_EQ(save("Plan", "another"), "ok null");
  EXPECT_EQ(rename("Plan", "plan"), "error An item named 'plan' already exists in this directory");
  EXPECT_EQ(test::read_file_text(root_ / "plan.md"), "upper");
}

TEST_F(PageCommands, RenameOntoTheSameFileUpdatesTheRowInPlace) {
  // Two names of one file (as a change of letter case is on a file system that ignores case):
  // the collision test is skipped, and the row already under the new id is updated, never
  // replaced, so the tasks that point at it keep their page.
  ASSERT_EQ(save("Doc", "moved"), "ok null");
  // The task points at the row already under the new id. Deleting that row to make room would
  // clear the task's reference, which the last check would show as NULL.
  sql("INSERT INTO pages (id, title, content) VALUES ('DOC', 'DOC', 'old');"
      "INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'DOC')");
  fs::create_hard_link(root_ / "Doc.md", root_ / "DOC.md");
  ASSERT_EQ(rename("Doc", "DOC"), "ok null");
  EXPECT_EQ(ids(), Rows{"DOC"});
  EXPECT_EQ(rows(root_, "SELECT content FROM pages"), Rows{"moved"});
  EXPECT_EQ(rows(root_, "SELECT COALESCE(page_id, 'NULL') FROM tasks"), Rows{"DOC"});
}

TEST_F(PageCommands, FavouritesByCleanedPathAndFromFiles) {
  ASSERT_EQ(save("Notes/Plan", "x"), "ok null");
  const auto favorite = [&](const std::string& path, bool flag) {
    return call("set_page_favorite", Json{{"relativePath", path}, {"isFavorite", flag}});
  };
  // Spaces, backslashes, the extension and the slash at the end all have to be cleaned away before
  // the path matches the id Notes/Plan.
  ASSERT_EQ(favorite(" \\Notes\\Plan.md/ ", true), "ok null");
  EXPECT_EQ(rows(root_, "SELECT is_favorite || '' FROM pages WHERE id = 'Notes/Plan'"), Rows{"1"});
  // This page has no row yet. Marking it makes one from the file: the front matter gives the
  // cover, the rest becomes the content, and the width gets its default.
  test::write_file_text(root_ / "Loose.md", "---\ncoverImage: \"c.png\"\n---\n\nfrom disk");
  ASSERT_EQ(favorite("Loose", true), "ok null");
  EXPECT_EQ(rows(root_, "SELECT content || '|' || cover_image || '|' || cover_width || '|' || "
                        "is_favorite FROM pages WHERE id = 'Loose'"),
            Rows{"from disk|c.png|restricted|1"});
  // The root, the data folder and a page that is neither row nor file are answered with success,
  // but none of them may gain a row.
  EXPECT_EQ(favorite(" / ", true), "ok null");
  EXPECT_EQ(favorite(".kestry/workspace", true), "ok null");
  EXPECT_EQ(favorite("nothing", true), "ok null");
  EXPECT_EQ(ids(), (Rows{"Loose", "Notes/Plan"}));
  // The single operation is the save of Notes/Plan at the start.
  EXPECT_TRUE(op_kinds().size() == 1u) << "favourites are not synced";
}

}  // namespace
}  // namespace kestry::workspace::pages

namespace kestry::workspace::pages {
namespace {

using namespace std::string_literals;

// Every page command takes its id through one check; a refused id touches no row and no file.
TEST_F(PageCommands, OneIdCheckForEveryPageCommand) {
  // File calls that take C strings stop at a NUL, so the id report.pdf followed by NUL would reach
  // this file if it were not refused first.
  test::write_file_text(root_ / "report.pdf", "the user's PDF");
  fs::create_directories(root_ / "Folder");
  test::write_file_text(root_ / "Folder" / "x.md", "kept");
  const fs::path outside = dir() / "outside";
  fs::create_directories(outside);
  // The link lies inside the workspace but leads out of it, so a check of the path's text alone
  // would not notice; the resolved path has to be tested.
  fs::create_directory_symlink(outside, root_ / "out");
  ASSERT_EQ(save("A", "a"), "ok null");
  const std::string control = "error Page names cannot contain control characters";
  const std::string long_name(253, 'n');  // 256 bytes with ".md"
  struct Case {
    std::string command;
    std::string path;
    std::string answer;
  };
  // The same bad path is not answered alike everywhere: the existence check says false instead of
  // an error, and delete takes an id with a NUL because an old row may have one. The s suffix
  // keeps the bytes from the NUL onwards, which a plain literal would lose.
  const std::vector<Case> cases = {
      {"save", "report.pdf\0"s, control},
      {"save", "Tab\there", control},
      {"create", "a\x01"s, control},
      {"rename", "Line\nbreak", control},
      {"rename", "B\0"s, control},
      {"rename", "Folder/x\x1f", control},
      {"read", "../x", "error Directory traversal (..) is not permitted in vault paths"},
      {"read", "out/p", "error Resolved path escapes workspace directory"},
      {"exists", "out/p", "ok false"},
      {"exists", "C:x", "ok false"},
      {"delete", "Folder\0x"s, "ok null"},
      {"save", "../x", "error Directory traversal (..) is not permitted in vault paths"},
      {"save", "", "error A page or folder path is required"},
      {"save", "C:x", "error Absolute path components are not permitted in vault paths"},
      {"save", "out/p", "error Resolved path escapes workspace directory"},
      {"create", "out/p", "error Resolved path escapes workspace directory"},
      {"save", long_name, "error File name too long"},
      {"rename", long_name, "error File name too long"},
      {"save", "Folder/" + std::string(256, 'f') + "/p", "error File name too long"},
  };
  for (const Case& c : cases) {
    std::string answer;
    if (c.command == "save") answer = save(c.path, "new");
    if (c.command == "create") answer = create(c.path);
    if (c.command == "delete") answer = remove(c.path);
    // The path is the new name here. A must survive each refusal, since later cases and the final
    // check of the ids rely on it.
    if (c.command == "rename") answer = rename("A", c.path);
    if (c.command == "read") answer = call("read_note", Json{{"relativePath", c.path}});
    if (c.command == "exists") answer = call("check_page_exists", Json{{"relativePath", c.path}});
    EXPECT_EQ(answer, c.answer) << c.command << " " << dump_json(Json(c.path));
  }
  EXPECT_EQ(test::read_file_text(root_ / "report.pdf"), "the user's PDF");
  EXPECT_EQ(test::read_file_text(root_ / "Folder" / "x.md"), "kept");
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(ids(), Rows{"A"});
  // The longest name that fits: 252 bytes and the 3 of .md make 255, one less than the refused
  // name above.
  EXPECT_EQ(save(std::string(252, 'n'), "fits"), "ok null");
}

// "\" separates as "/" does, in every command: one page, one row, one file.
TEST_F(PageCommands, EverySpellingOfAnIdIsOnePage) {
  ASSERT_EQ(save("Folder\\Child", "one"), "ok null");
  ASSERT_EQ(save("Folder/Child", "two"), "ok null");
  // The leading slash, the empty part, the single dot and the extension all drop out, which leaves
  // Folder/Child. The row check below would find a second id if any of them stayed.
  ASSERT_EQ(save("/Folder//./Child.md", "three"), "ok null");
  EXPECT_EQ(ids(), Rows{"Folder/Child"});
  EXPECT_EQ(test::read_file_text(root_ / "Folder" / "Child.md"), "three");
  ASSERT_EQ(rename("Folder\\Child", "Other\\Name"), "ok null");
  EXPECT_EQ(ids(), Rows{"Other/Name"});
  EXPECT_TRUE(fs::exists(root_ / "Other" / "Name.md"));
  ASSERT_EQ(remove("Other\\Name"), "ok null");
  EXPECT_TRUE(ids().empty());
}

// A row made before NUL was refused still reads, renames and deletes; no path is built from
// its id, so no file is touched on its behalf.
TEST_F(PageCommands, ARowWhoseIdHoldsNulIsStillAPage) {
  const std::string bad = "Folder\0x"s;
  // This folder is what a path built from the id would reach if it were cut at the NUL, so its
  // file shows whether a command went wrong there.
  fs::create_directories(root_ / "Folder");
  test::write_file_text(root_ / "Folder" / "y.md", "kept");
  {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    // A bound parameter carries its length, so the NUL reaches the column whole.
    ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES (?1, 'x', 'body')",
                              {bad}));
  }
  const Json read = value("read_note", Json{{"relativePath", bad}});
  EXPECT_EQ(read.value("content", ""), "body");
  // Saving works because the row is already there, and renaming away from the id works too;
  // renaming back to it is refused below, so no new id of this kind is made.
  ASSERT_EQ(save(bad, "edited"), "ok null");
  ASSERT_EQ(rename(bad, "Fixed"), "ok null");
  EXPECT_EQ(ids(), Rows{"Fixed"});
  ASSERT_EQ(rename("Fixed", bad), "error Page names cannot contain control characters");
  ASSERT_EQ(save("Gone", "g"), "ok null");
  // The id is changed in the table because the save command would not make such a page. The delete
  // must then find the row by its full id and leave the folder Folder alone.
  sql("UPDATE pages SET id = 'Folder' || char(0) || 'z' WHERE id = 'Gone'");
  ASSERT_EQ(remove("Folder\0z"s), "ok null");
  EXPECT_EQ(ids(), Rows{"Fixed"});
  EXPECT_EQ(test::read_file_text(root_ / "Folder" / "y.md"), "kept");
}

// A database step that fails after the files moved puts them back, and the rename answers it.
TEST_F(PageCommands, ARenameWhoseDatabaseStepFailsPutsTheFilesBack) {
  struct Case {
    std::string name;
    std::string answer;
  };
  // The answers are only the beginnings of the expected messages, as the one for the file move
  // goes on with more text.
  const std::vector<Case> cases = {
      {"commit", "error FOREIGN KEY constraint failed"},
      {"file move", "error Failed to move "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(save("Folder", "page of the folder"), "ok null");
    ASSERT_EQ(save("Folder/a", "text"), "ok null");
    if (c.name == "commit") {
      // A deferred reference to the old id fails only at the commit, after the file steps.
      sql("CREATE TABLE IF NOT EXISTS guard (page TEXT REFERENCES pages(id) DEFERRABLE "
          "INITIALLY DEFERRED); INSERT INTO guard VALUES ('Folder/a');");
    } else {
      inject_file_fault_for_tests(FileStep::rename, EIO);
    }
    const std::string answer = rename("Folder", "Moved");
    // Cleared before the checks and before the next case saves its pages, which would otherwise
    // meet the same fault.
    clear_file_faults_for_tests();
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << answer;
    EXPECT_EQ(ids(), (Rows{"Folder", "Folder/a"}));
    EXPECT_EQ(test::read_file_text(root_ / "Folder" / "a.md"), "text");
    // The folder and the page file beside it are moved separately, so both are looked for under
    // the old name and under the new one.
    EXPECT_TRUE(fs::exists(root_ / "Folder.md"));
    EXPECT_FALSE(fs::exists(root_ / "Moved"));
    EXPECT_FALSE(fs::exists(root_ / "Moved.md"));
    // The table guard goes first: while it still refers to Folder/a, deleting the pages would
    // break its foreign key.
    sql("DROP TABLE IF EXISTS guard; DELETE FROM pages;");
  }
}

// Removed files cannot be put back: a delete whose commit fails keeps every file.
TEST_F(PageCommands, ADeleteWhoseCommitFailsKeepsEveryFile) {
  ASSERT_EQ(save("Folder", "page of the folder"), "ok null");
  ASSERT_EQ(save("Folder/a", "text"), "ok null");
  // The deferred reference lets the row be deleted and fails only at the commit. That the files
  // are all still there shows that they are removed after the commit, not before.
  sql("CREATE TABLE guard (page TEXT REFERENCES pages(id) DEFERRABLE INITIALLY DEFERRED);"
      "INSERT INTO guard VALUES ('Folder/a');");
  EXPECT_EQ(remove("Folder"), "error FOREIGN KEY constraint failed");
  EXPECT_EQ(ids(), (Rows{"Folder", "Folder/a"}));
  EXPECT_EQ(test::read_file_text(root_ / "Folder" / "a.md"), "text");
  EXPECT_TRUE(fs::exists(root_ / "Folder.md"));
}

// Past the commit the page is gone; a file that will not go is named in the answer and kept.
TEST_F(PageCommands, ADeleteNamesTheFileItCouldNotRemove) {
  struct Case {
    std::string name;
    bool needs_permissions;  // root removes files from a read-only folder
  };
  const std::vector<Case> cases = {{"injected fault", false}, {"read-only folder", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root is not held back by folder permissions, so the delete would succeed and the expected
    // error would not come.
    if (c.needs_permissions && ::geteuid() == 0) continue;
    ASSERT_EQ(save("Folder/P", "text"), "ok null");
    const fs::path file = root_ / "Folder" / "P.md";
    if (c.needs_permissions) {
      // Removing a file needs write permission on its folder, not on the file, so the folder is
      // the one that loses it.
      fs::permissions(root_ / "Folder", fs::perms::owner_write, fs::perm_options::remove);
    } else {
      inject_file_fault_for_tests(FileStep::remove, EACCES);
    }
    const std::string answer = remove("Folder/P");
    clear_file_faults_for_tests();
    // Given back before the checks, so that the folder can be removed at the end of the case.
    // After the injected fault it changes nothing.
    fs::permissions(root_ / "Folder", fs::perms::owner_write, fs::perm_options::add);
    // Both cases end in EACCES, error 13 on Linux, so one expected text serves for the two.
    EXPECT_EQ(answer, "error The page was deleted, but these files are left: " + file.string() +
                          " (Permission denied (os error 13))");
    // The row is gone although the file is left: the delete is not undone, only reported.
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(test::read_file_text(file), "text");
    fs::remove_all(root_ / "Folder");
  }
}

// The mirror never runs ahead of its row: written before the commit, put in place after it,
// gone when the commit fails; a temporary file a dead writer left goes at the first write into
// its folder.
TEST_F(PageCommands, TheMirrorFollowsOnlyACommittedSave) {
  // Named after Other, while the save below writes P: the clean-up covers the whole folder, not
  // just leftovers of the page being written.
  const fs::path stale = root_ / ".Other.md.999999999.0.tmp";
  test::write_file_text(stale, "left by a crash");
  ASSERT_EQ(save("P", "first"), "ok null");
  EXPECT_FALSE(fs::exists(stale));
  // The first save inserted the row, so the trigger fires from the second on. It adds a reference
  // to a page that does not exist, which is found only at the commit, when the new mirror text has
  // already been written.
  sql("CREATE TABLE guard (page TEXT REFERENCES pages(id) DEFERRABLE INITIALLY DEFERRED);"
      "CREATE TRIGGER stop AFTER UPDATE ON pages BEGIN INSERT INTO guard VALUES ('none'); END;");
  EXPECT_EQ(save("P", "second"), "error FOREIGN KEY constraint failed");
  EXPECT_EQ(test::read_file_text(root_ / "P.md"), "first");
  EXPECT_EQ(rows(root_, "SELECT content FROM pages"), Rows{"first"});
  // The failed commit also undid the row in guard, so without the trigger the next save has
  // nothing left to fail on.
  sql("DROP TRIGGER stop");
  ASSERT_EQ(save("P", "third"), "ok null");
  EXPECT_EQ(test::read_file_text(root_ / "P.md"), "third");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_)) {
    names.push_back(entry.path().filename().string());
  }
  // Covers the temporary file of the failed save as well as those of the saves that went through.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.ends_with(".tmp"); }),
            0);
}

}  // namespace
}  // namespace kestry::workspace::pages
