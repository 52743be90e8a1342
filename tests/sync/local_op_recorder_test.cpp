/*
 * Records local workspace changes and checks the traces they leave: a frame in the device's own op
 * log file, and database rows for applied ops, file offsets, renames, entity states and merge
 * bases. The fixture opens a real workspace database in a temporary folder, and record passes one
 * op through record_local_change and returns its stamp. The tests then read the log or the tables
 * back. Sequence numbers are also remembered in the process, so a test that imitates a restart has
 * to clear them.
 */
#include "sync/local_op_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "db/local_op_log.h"
#include "db/oplog_offset_rows.h"
#include "db/query.h"
#include "db/sync_bookkeeping.h"
#include "db/workspace_db.h"
#include "support/temp_dir.h"
#include "sync/device_id.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_seq.h"
#include "sync_test_support.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::pair<std::string, std::string>>;

class LocalOpRecorder : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / ".kestry");
    auto conn = db::open_workspace_db(root().string());
    ASSERT_TRUE(conn) << conn.message();
    conn_.emplace(std::move(*conn));
  }
  fs::path root() const { return dir_.path() / "ws"; }
  const db::Connection& conn() const { return *conn_; }

  // Returns an empty string when recording fails, so the test is marked as failed but runs on
  // without touching a missing value.
  std::string record(db::WorkspaceOp op) {
    auto hlc = record_local_change(root().string(), conn(), op);
    EXPECT_TRUE(hlc) << hlc.message();
    return hlc ? *hlc : std::string();
  }
  // Reads the file itself and not the database, so it shows what was really appended.
  std::vector<OpLogEntry> own_entries() {
    const fs::path file = current_oplog_file(oplog_directory(root()), get_or_create_device_id());
    return decode_oplog_frames(test::file_bytes(file), {}).entries;
  }
  // Runs a query that yields two text columns. A statement that cannot be prepared fails the test
  // and gives no rows.
  Rows rows(const std::string& sql) {
    auto stmt = conn().prepare(sql);
    EXPECT_TRUE(stmt);
    return stmt ? db::query_list_skipping(*stmt, {}, db::map_text_pair_row) : Rows{};
  }
  Rows renames() { return rows("SELECT old_path, new_path FROM _sync_renames ORDER BY old_path"); }
  // Folds a state into a pair of texts: "note:x.md" and "0:" plus the hash for a live note,
  // "task:a" and "1:-" for a deleted task, where "-" stands for a NULL base_hash.
  Rows states() {
    return rows(
        "SELECT entity_type || ':' || entity_id, is_deleted || ':' || IFNULL(base_hash, '-')"
        "  FROM _sync_hlc_state ORDER BY 1");
  }
  Rows shadows() {
    return rows("SELECT relative_path, base_content FROM _note_shadows ORDER BY 1, 2");
  }

  // Declared before conn_ and therefore destroyed after it, so the connection goes away before the
  // folder that holds its database.
  kestry::test::TempDir dir_;
  std::optional<db::Connection> conn_;
};

TEST_F(LocalOpRecorder, EachOpGetsTheNextSeqAStampAndAFrame) {
  const std::string first = record(db::CreateFolderOp{"f"});
  const std::string second = record(db::ClearWorkspacePagesOp{});
  EXPECT_LT(first, second);
  const std::string device = get_or_create_device_id();
  EXPECT_TRUE(first.ends_with("-" + device));

  const auto entries = own_entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (OpLogEntry{device, 1, first, db::CreateFolderOp{"f"}}));
  EXPECT_EQ(entries[1], (OpLogEntry{device, 2, second, db::ClearWorkspacePagesOp{}}));
  // The applied-ops table must agree with the file, so the device's own ops carry the same seq and
  // stamp in both.
  EXPECT_EQ(rows("SELECT CAST(seq AS TEXT), hlc FROM _sync_applied_ops ORDER BY seq"),
            (Rows{{"1", first}, {"2", second}}));
}

TEST_F(LocalOpRecorder, OwnAppendsMoveTheDatabasesPlaceInTheFileOnlyFromWhereItWas) {
  const fs::path file = current_oplog_file(oplog_directory(root()), get_or_create_device_id());
  // Looks up how far this database has applied the device's own file; offsets are kept by file
  // name, without the folder.
  const auto place = [&] {
    return db::read_applied_oplog_offsets(conn()).at(file.filename().string()).applied_offset;
  };
  record(db::DeleteTaskOp{"a"});
  record(db::DeleteTaskOp{"b"});
  EXPECT_EQ(place(), fs::file_size(file));
  // A database that has not applied the whole file keeps its place for its replay.
  ASSERT_TRUE(conn().execute("UPDATE _sync_oplog_offsets SET applied_offset = 29"));
  // The offset 29 is not the end of the file, so the frames behind it still wait to be replayed.
  // Moving it to the new end would skip them, hence the append leaves it alone.
  record(db::DeleteTaskOp{"c"});
  EXPECT_EQ(place(), 29u);
}

TEST_F(LocalOpRecorder, SeqContinuesAfterTheOwnFilesWhenTheDatabaseIsOlder) {
  record(db::DeleteTaskOp{"a"});
  record(db::DeleteTaskOp{"b"});
  record(db::DeleteTaskOp{"c"});
  // A restore from an older copy: the database forgot 2 and 3, and a new process starts.
  ASSERT_TRUE(conn().execute("DELETE FROM _sync_applied_ops WHERE seq > 1"));
  // Without this the next number would come from the process's memory, and the test would not show
  // that the files are consulted.
  forget_own_seqs_for_tests();
  record(db::DeleteTaskOp{"d"});
  const auto entries = own_entries();
  ASSERT_EQ(entries.size(), 4u);
  // The database alone would suggest 2, since only seq 1 is left in it. The file already holds 1
  // to 3, and using one of those again would give two ops the same number.
  EXPECT_EQ(entries[3].seq, 4u);
}

// With no workspace root there is nowhere to append a frame, yet the deletion is still stamped and
// its state row written.
TEST_F(LocalOpRecorder, WithoutAWorkspaceOnlyTheRowsAreWritten) {
  auto hlc = record_local_change(std::nullopt, conn(), db::DeleteTaskOp{"a"});
  ASSERT_TRUE(hlc) << hlc.message();
  EXPECT_FALSE(fs::exists(oplog_directory(root())));
  EXPECT_EQ(states(), (Rows{{"task:a", "1:-"}}));
}

TEST_F(LocalOpRecorder, BookkeepingTable) {
  // Expected rows after the ops run in order. Renaming a to b and then b to c leaves both old
  // paths pointing at c, so a lookup needs one step. Renaming a to b and back leaves only b to a,
  // because a row from a to itself would say nothing. When a note moves, its old path is kept as
  // deleted and its base hash and base text go to the new path.
  struct Case {
    const char* name;
    std::vector<db::WorkspaceOp> ops;
    Rows renames;
    Rows states;   // only checked when not empty
    Rows shadows;  // only checked when not empty
  };
  const std::vector<Case> cases = {
      {"NoteSaved",
       {db::UpsertNoteOp{"x.md", "body", {}, {}, "restricted", 1}},
       {},
       {{"note:x.md", "0:230d8358dc8e8890b4c58deeb62912ee2f20357ae92a5cc861b98e68fe31acb5"}},
       {{"x.md", "body"}}},
      {"FolderCreatedForgetsItsRename",
       {db::RenameNoteOrFolderOp{"f", "g"}, db::CreateFolderOp{"f"}},
       {},
       {},
       {}},
      {"RenameTwiceCollapses",
       {db::RenameNoteOrFolderOp{"a", "b"}, db::RenameNoteOrFolderOp{"b", "c"}},
       {{"a", "c"}, {"b", "c"}},
       {},
       {}},
      {"RenameAndBack",
       {db::RenameNoteOrFolderOp{"a", "b"}, db::RenameNoteOrFolderOp{"b", "a"}},
       {{"b", "a"}},
       {},
       {}},
      {"ChainBelowAMovedFolderFollows",
       {db::RenameNoteOrFolderOp{"p", "f/n"}, db::RenameNoteOrFolderOp{"f", "g"}},
       {{"f", "g"}, {"p", "g/n"}},
       {},
       {}},
      // "_" is no wildcard: a chain ending below axb does not follow a_b.
      {"MovedFolderIsMatchedExactly",
       {db::RenameNoteOrFolderOp{"p", "axb/n"}, db::RenameNoteOrFolderOp{"a_b", "z"}},
       {{"a_b", "z"}, {"p", "axb/n"}},
       {},
       {}},
      {"RenameStripsMdAndMovesTheBase",
       {db::UpsertNoteOp{"notes/a", "v1", {}, {}, "restricted", 1},
        db::RenameNoteOrFolderOp{"notes/a.md", "notes/b.md.md"}},
       {{"notes/a", "notes/b"}},
       {{"note:notes/a", "1:-"},
        {"note:notes/b",
         "0:" + std::string("3bfc269594ef649228e9a74bab00f042efc91d5acc6fbee31a382e80d42388fe")}},
       {{"notes/b", "v1"}}},
      {"DeleteDropsTheBasesBelowExactly",
       {db::UpsertNoteOp{"a_b", "1", {}, {}, "w", 1},
        db::UpsertNoteOp{"a_b/n", "2", {}, {}, "w", 1},
        db::UpsertNoteOp{"axb/n", "3", {}, {}, "w", 1},
        db::UpsertNoteOp{"A_B/n", "4", {}, {}, "w", 1}, db::DeleteNoteOrFolderOp{"a_b"}},
       {},
       {},
       {{"A_B/n", "4"}, {"axb/n", "3"}}},
      {"TaskWrittenAndDeleted",
       {db::UpsertTaskOp{"t1", "", "T", "todo", {}, {}},
        db::UpsertTaskOp{"t2", "", "T", "todo", {}, {}}, db::DeleteTaskOp{"t2"}},
       {},
       {{"task:t1", "0:-"}, {"task:t2", "1:-"}},
       {}},
      // A clearing keeps its stamp, so that older changes arriving later stay out.
      {"ClearKeepsItsStamp", {db::ResetWorkspaceOp{}}, {}, {{"workspace:pages", "1:-"}}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The cases share one database, so the three tables that are compared start empty each time.
    // The op log keeps growing, but nothing here reads it.
    for (const char* table : {"_sync_renames", "_sync_hlc_state", "_note_shadows"}) {
      ASSERT_TRUE(conn().execute(std::string("DELETE FROM ") + table));
    }
    for (const auto& op : test.ops) record(op);
    // Compared even when empty: a case that lists no renames demands that none are left, as after
    // creating a folder at a path that had been moved away.
    EXPECT_EQ(renames(), test.renames);
    if (!test.states.empty()) EXPECT_EQ(states(), test.states);
    if (!test.shadows.empty()) EXPECT_EQ(shadows(), test.shadows);
  }
}

// For a/b/c both a and a/b match, and the longer one wins, giving y/c. A folder matches only up to
// a slash or the end of the path, so abc is not moved by the rule for ab.
TEST_F(LocalOpRecorder, RenamedPathsResolveThroughTheLongestMovedFolder) {
  install_sync_op_log();
  ASSERT_TRUE(conn().execute(
      "INSERT INTO _sync_renames (old_path, new_path, updated_hlc) VALUES"
      " ('a', 'x', 'h'), ('a/b', 'y', 'h'), ('ab', 'q', 'h'), ('Welcome', 'w2', 'h')"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/b/c", "y/c"}, {"a/d", "x/d"}, {"a", "x"}, {"abc", "abc"}, {"ab/c", "q/c"}};
  for (const auto& [path, resolved] : cases) {
    EXPECT_EQ(db::resolve_renamed_path(conn(), path), resolved) << path;
  }
  // Once a page exists again at the old path, that page is meant, and the rename to w2 no longer
  // applies.
  ASSERT_TRUE(conn().execute(
      "INSERT OR REPLACE INTO pages (id, title, content) VALUES ('Welcome', 'W', '')"));
  EXPECT_EQ(db::resolve_renamed_path(conn(), "Welcome"), "Welcome");
  // The installed log is not part of the fixture, so it is taken out again here and does not reach
  // other tests.
  db::install_local_op_log(nullptr);
}

// Repeated suffixes all go, but the match is case-sensitive, so a.MD keeps its ending.
TEST(StripMdSuffixes, Table) {
  EXPECT_EQ(strip_md_suffixes("a.md"), "a");
  EXPECT_EQ(strip_md_suffixes("a.md.md"), "a");
  EXPECT_EQ(strip_md_suffixes("a.MD"), "a.MD");
  EXPECT_EQ(strip_md_suffixes("a"), "a");
}

}  // namespace
}  // namespace kestry::sync
