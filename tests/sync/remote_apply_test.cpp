/*
 * Applies another device's entries one at a time to a workspace database and checks the rows, the
 * bookkeeping and the report they leave. Where a test needs pages, links, renames or state
 * beforehand, it writes them with SQL, then hands over entries and queries the tables. The stamp
 * decides which change wins, while the sequence number identifies the entry, so an older change
 * can arrive under a later number. An entry that loses or is refused still answers true. A false
 * answer is expected only in the last test, where another connection holds the table, and there
 * nothing may be stored or marked.
 */
#include "sync/remote_apply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/query.h"
#include "db/schema.h"
#include "db/statement.h"
#include "db/sync_bookkeeping.h"
#include "replay_test_support.h"

namespace kestry::sync {
namespace {

using test::entry;
using test::kDeviceA;
using test::stamp;

class RemoteApply : public test::ReplayWorkspace {
 protected:
  // Applies one entry of device A; answers whether it was marked.
  bool apply(std::uint64_t seq, std::uint64_t at, db::WorkspaceOp op) {
    // The stamp depends on nothing but the given number here, so two entries with the same number
    // tie exactly.
    return apply_remote_op(workspace(), conn(), entry(kDeviceA, seq, stamp(at), std::move(op)),
                           report);
  }
  bool marked(std::uint64_t seq) const {
    return static_cast<bool>(db::query_row_exists(
        conn(), "SELECT 1 FROM _sync_applied_ops WHERE device_id = ?1 AND seq = ?2",
        {kDeviceA, seq}));
  }
  // Shows a missing link as '-', because joining NULL with || would turn the whole row's text into
  // NULL.
  std::vector<std::string> tasks() const {
    return texts("SELECT id || ':' || title || ':' || IFNULL(page_id, '-') FROM tasks ORDER BY 1");
  }
  std::vector<std::string> pages() const { return texts("SELECT id FROM pages ORDER BY 1"); }
  // Fills the page table and the search table alike, so a test can see whether both are cleaned.
  // It writes no state row, so the page has no stamp unless the test adds one.
  void add_page(const std::string& id) const {
    exec("INSERT INTO pages (id, title, content) VALUES ('" + id +
         "', 't', 'c');"
         "INSERT INTO pages_fts (id, title, content) VALUES ('" +
         id + "', 't', 'c');");
  }
  void add_task(const std::string& id, const std::string& page) const {
    exec("INSERT INTO tasks (id, title, page_id) VALUES ('" + id + "', 'T', '" + page + "')");
  }
  // REPLACE swaps out an existing row as a whole, so columns not listed here, such as is_deleted,
  // go back to their defaults.
  void state(const std::string& type, const std::string& id, std::uint64_t at) const {
    exec(
        "INSERT OR REPLACE INTO _sync_hlc_state (entity_type, entity_id, updated_hlc)"
        " VALUES ('" +
        type + "', '" + id + "', '" + stamp(at) + "')");
  }

  // Adds up over the apply calls of one test. GoogleTest makes a new fixture for each test, so it
  // starts empty there.
  db::SyncApplyReport report;
};

// An empty node means no page, which tasks() shows as '-'.
db::UpsertTaskOp task(const std::string& id, const std::string& title,
                      const std::string& node = "") {
  return db::UpsertTaskOp{id, node, title, "To Do", std::nullopt, std::nullopt};
}

TEST_F(RemoteApply, TaskWritesFollowLastWriterWins) {
  struct Step {
    db::WorkspaceOp op;
    std::uint64_t at;
    std::vector<std::string> tasks;
    std::uint64_t counted;  // ops_applied afterwards
  };
  // An equal stamp wins: the second entry at 100 replaces the first, while 99 changes nothing. The
  // delete at 200 leaves a tombstone that turns 150 away, and the last entry ties with it at 200
  // and brings the task back. Six entries thus count as four applied.
  const std::vector<Step> steps = {
      {task("t1", "first"), 100, {"t1:first:-"}, 1},
      {task("t1", "tie wins"), 100, {"t1:tie wins:-"}, 2},
      {task("t1", "older"), 99, {"t1:tie wins:-"}, 2},
      {db::DeleteTaskOp{"t1"}, 200, {}, 3},
      {task("t1", "older than the delete"), 150, {}, 3},
      {task("t1", "back"), 200, {"t1:back:-"}, 4},
  };
  std::uint64_t seq = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(seq + 1);
    EXPECT_TRUE(apply(++seq, s.at, s.op));
    EXPECT_TRUE(marked(seq));
    EXPECT_EQ(tasks(), s.tasks);
    EXPECT_EQ(report.ops_applied, s.counted);
  }
  // The text is the deleted flag followed by the stamp: the entry that brought the task back
  // cleared the flag, and the losing ones left no trace.
  EXPECT_EQ(texts("SELECT is_deleted || updated_hlc FROM _sync_hlc_state WHERE entity_id = 't1'"),
            std::vector<std::string>{"0" + stamp(200)});
  EXPECT_TRUE(report.tasks_or_events_changed);
}

TEST_F(RemoteApply, TaskLinksFollowMovedPagesAndDropMissingOnes) {
  add_page("new/place");
  // No page stands at the old path, so a link to it can only be resolved through this rename.
  exec("INSERT INTO _sync_renames VALUES ('old/place', 'new/place', 'h')");
  EXPECT_TRUE(apply(1, 100, task("t1", "moved", "old/place")));
  // Neither a page nor a rename knows this path, so the link is dropped but the task is still
  // stored.
  EXPECT_TRUE(apply(2, 100, task("t2", "missing", "nowhere")));
  EXPECT_EQ(tasks(), (std::vector<std::string>{"t1:moved:new/place", "t2:missing:-"}));
}

TEST_F(RemoteApply, EventDateIsTheStartUpToItsTime) {
  const struct {
    const char* start;
    const char* date;
  } cases[] = {{"2025-03-01T09:00", "2025-03-01"}, {"2025-03-01", "2025-03-01"}};
  // Both cases write event "e1" at stamp 100, so the second gets through only because a tie wins.
  std::uint64_t seq = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_TRUE(apply(++seq, 100, db::UpsertEventOp{"e1", std::nullopt, "E", c.start, c.start}));
    EXPECT_EQ(texts("SELECT date FROM events WHERE id = 'e1'"), std::vector<std::string>{c.date});
  }
}

TEST_F(RemoteApply, CreateFolderIgnoresNewerStateAndForgetsItsRename) {
  // By stamps alone the entry at 100 would lose to this state at 500, yet the folder has to be
  // made.
  state("folder", "f", 500);
  // If this row stayed, later entries that name "f" would be led on to "g" instead of the new
  // folder.
  exec("INSERT INTO _sync_renames VALUES ('f', 'g', 'h')");
  // The ".md" ending is dropped, so the page gets the id "f".
  EXPECT_TRUE(apply(1, 100, db::CreateFolderOp{"f.md"}));
  EXPECT_EQ(pages(), std::vector<std::string>{"f"});
  EXPECT_TRUE(texts("SELECT old_path FROM _sync_renames").empty());
  EXPECT_TRUE(report.tree_changed);
}

TEST_F(RemoteApply, DeletingAFolderTakesExactlyWhatLiesBelowIt) {
  // In an SQL LIKE pattern the underscore stands for any one character, so "a_b/%" would also
  // match "axb/n". "a_bc" shares the beginning but has no slash after it. Both have to survive.
  for (const char* id : {"a_b", "a_b/n", "a_b/deep/m", "axb/n", "a_bc"}) add_page(id);
  add_task("t1", "a_b/deep/m");
  add_task("t2", "axb/n");
  exec("INSERT INTO _note_shadows VALUES ('a_b/n', 'h', 'c', 'x'), ('axb/n', 'h', 'c', 'x')");
  EXPECT_TRUE(apply(1, 100, db::DeleteNoteOrFolderOp{"a_b"}));
  EXPECT_EQ(pages(), (std::vector<std::string>{"a_bc", "axb/n"}));
  EXPECT_EQ(texts("SELECT id FROM pages_fts ORDER BY 1"),
            (std::vector<std::string>{"a_bc", "axb/n"}));
  // Task t1 goes together with the page it was linked to; it does not stay behind without a link.
  EXPECT_EQ(tasks(), std::vector<std::string>{"t2:T:axb/n"});
  EXPECT_EQ(texts("SELECT relative_path FROM _note_shadows"), std::vector<std::string>{"axb/n"});
  // One row, the id "a_b" followed by the flag 1: the tombstone is written for the folder itself
  // and not for each page below it.
  EXPECT_EQ(texts("SELECT entity_id || is_deleted FROM _sync_hlc_state"),
            std::vector<std::string>{"a_b1"});
}

// A folder is deleted while other devices, not knowing, still write in it. What was written
// before the delete goes with it and what was written after stays, whether the delete arrives
// before or after those writes.
TEST_F(RemoteApply, AFolderDeleteTakesTheOlderWritesBelowItInEitherOrder) {
  const auto note = [](const char* path, const char* text) {
    return db::UpsertNoteOp{path, text, std::nullopt, std::nullopt, "restricted", 0};
  };
  struct Write {
    std::uint64_t at;
    db::WorkspaceOp op;
  };
  // The stamps lie on both sides of the delete at 200: 50, 100 and 150 have to go, 300 and 350
  // have to stay. The folder "f" itself goes too, although newer pages remain below it.
  const std::vector<Write> writes = {
      {50, db::CreateFolderOp{"f"}},   {100, note("f/old", "A")},
      {150, db::CreateFolderOp{"f/sub"}}, {300, note("f/new", "B")},
      {350, db::CreateFolderOp{"f/later"}},
  };
  const Write remove{200, db::DeleteNoteOrFolderOp{"f"}};
  for (const bool delete_first : {false, true}) {
    // Sequence numbers start at 1 again in the second round, so the marks of the first have to go
    // along with its pages and state.
    exec("DELETE FROM pages; DELETE FROM pages_fts; DELETE FROM _note_shadows;"
         "DELETE FROM _sync_renames; DELETE FROM _sync_hlc_state; DELETE FROM _sync_applied_ops");
    std::uint64_t seq = 0;
    if (delete_first) apply(++seq, remove.at, remove.op);
    for (const Write& w : writes) apply(++seq, w.at, w.op);
    if (!delete_first) apply(++seq, remove.at, remove.op);
    EXPECT_EQ(pages(), (std::vector<std::string>{"f/later", "f/new"})) << delete_first;
    // Grouping lists a path once, however many shadows it has. The shadow of "f/old" must be gone
    // with its page.
    EXPECT_EQ(texts("SELECT relative_path FROM _note_shadows GROUP BY 1 ORDER BY 1"),
              std::vector<std::string>{"f/new"})
        << delete_first;
  }
}

TEST_F(RemoteApply, ADeleteFollowsAMoveOfItsNoteButNotANewNoteAtItsPlace) {
  // Another device moved "a" to "b" while the deleting device, not knowing, deleted "a": that
  // device never saw "b", so here the delete takes "b" too, whichever came first by the clock.
  add_page("b");
  db::record_rename_chain(conn(), "a", "b", stamp(300));
  // No page "a" is left, so the delete follows the rename to "b", although the move at 300 is
  // newer than the delete at 200.
  EXPECT_TRUE(apply(1, 200, db::DeleteNoteOrFolderOp{"a"}));
  EXPECT_EQ(pages(), std::vector<std::string>{});

  // A note made again at the old place after the move is the one the delete meant.
  add_page("c");
  add_page("d");
  // Here the move is older than the delete, and a page stands at "c" again. That page is taken,
  // and the rename to "d" is not followed.
  db::record_rename_chain(conn(), "c", "d", stamp(100));
  EXPECT_TRUE(apply(2, 200, db::DeleteNoteOrFolderOp{"c"}));
  EXPECT_EQ(pages(), std::vector<std::string>{"d"});
}

TEST_F(RemoteApply, AnOlderDeleteFollowsAMoveThatDidNotKnowItUnlessTheNoteWasWrittenSince) {
  // The moving device had not seen the delete; devices that applied the delete first found
  // nothing to move. The old place's tombstone is the move's, newer than the delete.
  struct Case {
    const char* name;
    std::uint64_t last_version;  // the moved note's newest version
    std::vector<std::string> want;
  };
  // The delete has stamp 200 and the move 300. A version from 100 is older than the delete, so "b"
  // goes; one from 250 is newer, so "b" stays.
  const Case cases[] = {
      {"unchanged since before the delete", 100, {}},
      {"written after the delete", 250, {"b"}},
  };
  std::uint64_t seq = 0;
  for (const Case& c : cases) {
    // Leaves the table of applied entries alone, which is why seq counts on across the cases
    // instead of starting over.
    exec("DELETE FROM pages; DELETE FROM _note_shadows; DELETE FROM _sync_renames;"
         "DELETE FROM _sync_hlc_state");
    add_page("b");
    // The only value that differs between the cases. The state of "b" below carries the move's
    // stamp in both, so the note's own age can be told only from its shadow.
    db::write_note_shadow(conn(), "b", "h", "c", stamp(c.last_version));
    db::record_rename_chain(conn(), "a", "b", stamp(300));
    state("note", "a", 300);
    state("note", "b", 300);
    EXPECT_TRUE(apply(++seq, 200, db::DeleteNoteOrFolderOp{"a"})) << c.name;
    EXPECT_EQ(pages(), c.want) << c.name;
  }
}

TEST_F(RemoteApply, AResetKeepsWhatChangedAfterItAndKeepsOlderChangesOut) {
  // "no-state" never gets a state row, and the reset treats it like a page older than itself.
  for (const char* id : {"old", "newer", "no-state"}) add_page(id);
  add_task("t-old", "old");
  add_task("t-new", "newer");
  // Each tag hangs on a single page, so "one" has to go with "old" while "two" stays with "newer".
  exec(
      "INSERT INTO tags (id, name) VALUES ('g1', 'one'), ('g2', 'two');"
      "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES ('g1', 'old', 'page'),"
      " ('g2', 'newer', 'page')");
  state("note", "old", 100);
  state("note", "newer", 300);
  state("task", "t-old", 100);
  state("task", "t-new", 300);
  // With the reset at 200, the rows stamped 100 go and those stamped 300 stay, links included.
  EXPECT_TRUE(apply(1, 200, db::ResetWorkspaceOp{}));
  EXPECT_EQ(pages(), std::vector<std::string>{"newer"});
  EXPECT_EQ(texts("SELECT id FROM pages_fts"), std::vector<std::string>{"newer"});
  EXPECT_EQ(tasks(), std::vector<std::string>{"t-new:T:newer"});
  EXPECT_EQ(texts("SELECT name FROM tags"), std::vector<std::string>{"two"});
  EXPECT_TRUE(report.tree_changed);
  EXPECT_TRUE(report.tasks_or_events_changed);

  // Older than the reset, arriving after it: stays out, as on a device that had it first.
  EXPECT_TRUE(apply(2, 150, task("t-late", "late")));
  // Creating a folder passes over newer state of that folder, as an earlier test shows, but it
  // does not get past a reset.
  EXPECT_TRUE(apply(3, 150, db::CreateFolderOp{"late"}));
  EXPECT_EQ(tasks(), std::vector<std::string>{"t-new:T:newer"});
  EXPECT_EQ(pages(), std::vector<std::string>{"newer"});
  // At 250 this is newer than the reset and goes in, so the stamp decides and not the order of
  // arrival.
  EXPECT_TRUE(apply(4, 250, task("t-later", "later")));
  EXPECT_EQ(tasks().size(), 2u);
}

TEST_F(RemoteApply, EntriesThatFailTheGuardAreMarkedAndChangeNothing) {
  add_page("keep");
  const std::string hex64(64, 'a');
  // The NUL case gives the length 3, because a string made from the literal alone would end at the
  // NUL and hold just "a". The last two miss the form of a blob reference, one by capital digits
  // and one by length; the accepted one further down has 64 lower-case digits.
  const struct {
    const char* name;
    db::WorkspaceOp op;
  } cases[] = {
      {"ParentFolder", db::DeleteNoteOrFolderOp{"../keep"}},
      {"NulInId", db::CreateFolderOp{std::string("a\0b", 3)}},
      {"DataFolder", db::CreateFolderOp{".kestry/x"}},
      {"RenameOut", db::RenameNoteOrFolderOp{"keep", "../../etc/x"}},
      {"TaskLinkOut", task("t1", "T", "../x")},
      {"UpperHexBlob",
       db::SaveImageOp{"i1", "f", "image/png", "blob_ref:" + std::string(64, 'A'), {}, {}, 1, "c"}},
      {"ShortBlob", db::SaveImageOp{"i1", "f", "image/png", "blob_ref:abc", {}, {}, 1, "c"}},
  };
  std::uint64_t seq = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused entry answers true just as an applied one does, so the answer alone does not tell
    // that something was stored. The tables and the count below show that.
    EXPECT_TRUE(apply(++seq, 100, c.op));
    EXPECT_TRUE(marked(seq));
  }
  // The page is still there under its own id, so neither the delete through "../keep" nor the
  // rename out of the workspace touched it.
  EXPECT_EQ(pages(), std::vector<std::string>{"keep"});
  EXPECT_TRUE(tasks().empty());
  EXPECT_TRUE(texts("SELECT id FROM images").empty());
  EXPECT_EQ(report.ops_applied, 0u);

  // Sound ones go through.
  EXPECT_TRUE(apply(++seq, 100,
                    db::SaveImageOp{"i1", "f", "image/png", "blob_ref:" + hex64, {}, {}, 1, "c"}));
  // Image data may also stand in the entry itself as a data URL, without a blob reference.
  EXPECT_TRUE(
      apply(++seq, 100,
            db::SaveImageOp{"i2", "f", "image/png", "data:image/png;base64,x", {}, {}, 1, "c"}));
  EXPECT_EQ(texts("SELECT id FROM images ORDER BY 1"), (std::vector<std::string>{"i1", "i2"}));
}

TEST_F(RemoteApply, DictionariesKeepTheirWordsAndGoWhole) {
  EXPECT_TRUE(apply(1, 100, db::ImportDictionaryOp{"d1", "D", "en", {"a", "b"}, "c", "u"}));
  // A second import of the same id adds to the words: "a" stays although this list lacks it, and
  // "b", which is in both, is stored once.
  EXPECT_TRUE(apply(2, 101, db::ImportDictionaryOp{"d1", "D", "en", {"b", "c"}, "c", "u"}));
  EXPECT_EQ(texts("SELECT word FROM dictionary_words ORDER BY 1"),
            (std::vector<std::string>{"a", "b", "c"}));
  // The entry names only the dictionary, so its words have to be removed along with it.
  EXPECT_TRUE(apply(3, 102, db::DeleteDictionaryOp{"d1"}));
  EXPECT_TRUE(texts("SELECT word FROM dictionary_words").empty());
  EXPECT_TRUE(texts("SELECT id FROM custom_dictionaries").empty());
}

// A connection of a shared in-memory database: another connection reading a table keeps this
// one from writing it (SQLITE_LOCKED), a transient failure like a busy file.
TEST(RemoteApplyTransient, ALockedTableRollsTheEntryBackAndLeavesItUnmarked) {
  // Both connections need this same name to reach one database. SQLite keeps a shared in-memory
  // database only while a connection to it is open.
  const std::string uri = "file:remote_apply_locked?mode=memory&cache=shared";
  auto writer = db::Connection::open(uri);
  auto reader = db::Connection::open(uri);
  ASSERT_TRUE(writer && reader);
  ASSERT_TRUE(db::ensure_workspace_schema(*writer));
  // The reader needs a row to stop on: on an empty table its step would finish at once and give up
  // the read lock.
  ASSERT_TRUE(writer->execute_batch("INSERT INTO tasks (id, title) VALUES ('t0', 'T')"));
  const OpLogEntry upsert = entry(kDeviceA, 1, stamp(100), task("t1", "T"));
  db::SyncApplyReport report;
  {
    auto reading = reader->prepare("SELECT id FROM tasks");
    ASSERT_TRUE(reading);
    ASSERT_TRUE(reading->step());  // holds the table's read lock while it stays open
    EXPECT_FALSE(apply_remote_op("", *writer, upsert, report));
  }
  EXPECT_EQ(report.ops_applied, 0u);
  const auto marks = [&] {
    return db::query_text_list(*writer, "SELECT CAST(seq AS TEXT) FROM _sync_applied_ops", {});
  };
  EXPECT_TRUE(marks().empty());
  // The state must be rolled back too, or the stamp of a task that was never stored would take
  // part in later comparisons.
  EXPECT_TRUE(db::query_text_list(*writer, "SELECT entity_id FROM _sync_hlc_state", {}).empty());

  // The reader's statement ended with the block and freed the table. The same entry now goes
  // through under the same number, and the count is 1 because the failed attempt added nothing.
  EXPECT_TRUE(apply_remote_op("", *writer, upsert, report));
  EXPECT_EQ(report.ops_applied, 1u);
  EXPECT_EQ(marks(), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace kestry::sync
