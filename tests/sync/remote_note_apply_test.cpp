/*
 * Applies op-log entries of another device, note edits and moves, to a real workspace database and
 * checks the pages, shadows, stamp states, moves, conflicts and reports they leave. A test lays
 * down local rows with page(), shadow() and db::write_hlc_state, then sends an entry from edit()
 * or move() through apply(), which wraps it in a savepoint and one ApplyStep. Stamps are short
 * strings such as "0005", whose text order is their age. The last tests interrupt the database in
 * mid-entry and carry changes on to the mirrored Markdown files.
 */
#include "sync/remote_note_apply.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/sha256.h"
#include "db/conflict_rows.h"
#include "db/db_test_support.h"
#include "db/query.h"
#include "db/sync_bookkeeping.h"
#include "db/transaction.h"
#include "db/workspace_db.h"
#include "replay_test_support.h"
#include "sync/outside_ingest.h"
#include "sync/remote_note_mirror.h"
#include "sync_test_support.h"
#include "workspace/mirroring_mode.h"
#include "workspace/outside_replay.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::pair<std::string, std::string>>;
using Opt = std::optional<std::string>;

constexpr const char* kDevice = "dev_remote000001";

// The base is given as text and hashed here, because the op carries only the hash of the version
// it replaced. A three-way merge needs a shadow with that hash on the receiving side.
OpLogEntry edit(std::string path, std::string content, Opt base, std::string hlc,
                std::uint64_t seq = 7) {
  Opt base_hash;
  if (base) base_hash = sha256_hex(*base);
  return {kDevice, seq, std::move(hlc),
          db::UpsertNoteOp{std::move(path), std::move(content), base_hash, std::nullopt,
                           "restricted", 0}};
}

OpLogEntry move(std::string from, std::string to, std::string hlc, std::uint64_t seq = 8) {
  return {kDevice, seq, std::move(hlc), db::RenameNoteOrFolderOp{std::move(from), std::move(to)}};
}

class RemoteNoteApply : public testing::Test {
 protected:
  void SetUp() override {
    auto conn = db::open_workspace_db(ws_.path());
    ASSERT_TRUE(conn) << conn.message();
    conn_.emplace(std::move(*conn));
  }
  const db::Connection& conn() const { return *conn_; }

  void sql(const std::string& text, const db::Params& params = {}) {
    auto done = conn().execute(text, params);
    ASSERT_TRUE(done) << text << ": " << done.message();
  }
  void page(const std::string& id, const std::string& content) {
    sql("INSERT INTO pages (id, title, content, cover_width) VALUES (?1, ?1, ?2, 'restricted')",
        {id, content});
  }
  void shadow(const std::string& id, const std::string& content, const std::string& hlc) {
    db::write_note_shadow(conn(), id, sha256_hex(content), content, hlc);
  }

  // Shared by apply() and the interruption test, so both take the same route. An op of another
  // kind makes std::get throw std::bad_variant_access.
  static void dispatch(db::ApplyStep& step, const OpLogEntry& entry, db::SyncApplyReport& report) {
    if (const auto* op = std::get_if<db::UpsertNoteOp>(&entry.op)) {
      apply_remote_upsert_note(step, entry, *op, report);
    } else {
      apply_remote_rename_op(step, entry, std::get<db::RenameNoteOrFolderOp>(entry.op), report);
    }
  }
  // One entry as the replay applies it: in a savepoint, through one step.
  db::SyncApplyReport apply(const OpLogEntry& entry) {
    db::SyncApplyReport report;
    auto unit = db::Savepoint::begin(conn());
    EXPECT_TRUE(unit);
    db::ApplyStep step(conn(), "test");
    dispatch(step, entry, report);
    EXPECT_FALSE(step.stopped());
    EXPECT_TRUE(unit->release());
    return report;
  }
  // What an apply leaves, but for the times the database stamps by itself.
  std::vector<std::string> dump() {
    // Each row starts with a tag for its table and the rows are sorted, so the order of writing
    // does not matter when dumps are compared. IFNULL is needed because in SQLite a NULL joined
    // with || turns the whole text into NULL. UNION ALL keeps duplicates visible.
    return db::query_text_list(
        conn(),
        "SELECT 'page ' || id || '|' || content || '|' || IFNULL(cover_image, '-') || '|' ||"
        "  IFNULL(cover_width, '-') FROM pages"
        " UNION ALL SELECT 'fts ' || id || '|' || content FROM pages_fts"
        " UNION ALL SELECT 'shadow ' || relative_path || '|' || base_hash || '|' || updated_hlc"
        "  FROM _note_shadows"
        " UNION ALL SELECT 'state ' || entity_id || '|' || updated_hlc || '|' ||"
        "  IFNULL(base_hash, '-') || '|' || is_deleted FROM _sync_hlc_state"
        " UNION ALL SELECT 'move ' || old_path || '|' || new_path || '|' || updated_hlc"
        "  FROM _sync_renames"
        " UNION ALL SELECT 'conflict ' || id || '|' || relative_path FROM _document_conflicts"
        " UNION ALL SELECT 'task ' || id || '|' || IFNULL(page_id, '-') FROM tasks"
        " ORDER BY 1",
        {});
  }

  Opt content(const std::string& id) {
    auto text = db::query_row_first_text(conn(), "SELECT content FROM pages WHERE id = ?1", {id});
    return text ? Opt(*text) : std::nullopt;
  }
  Rows rows(const std::string& text, const db::Params& params = {}) {
    return db::query_list_skipping(conn(), text, params, db::map_text_pair_row);
  }
  std::vector<std::string> ids() {
    return db::query_text_list(conn(), "SELECT id FROM pages ORDER BY id", {});
  }
  // Joins stamp and deleted flag: "0005:1" is a tombstone from 0005, "0005:0" a live note.
  Rows states() {
    return rows(
        "SELECT entity_id, updated_hlc || ':' || is_deleted FROM _sync_hlc_state "
        "WHERE entity_type = 'note' ORDER BY 1");
  }
  bool has_shadow(const std::string& id, const std::string& text) {
    return db::query_row_exists(
               conn(), "SELECT 1 FROM _note_shadows WHERE relative_path = ?1 AND base_hash = ?2",
               {id, sha256_hex(text)})
        .ok();
  }
  std::vector<db::DocumentConflict> conflicts() {
    auto stmt = conn().prepare(
        "SELECT id, relative_path, local_content, remote_content, base_content, "
        "remote_device_id, created_hlc, resolved FROM _document_conflicts ORDER BY id");
    if (!stmt) return {};
    return db::query_list_skipping(*stmt, {}, [](db::Row& row) {
      // Filled by position, so the SELECT's column order, these indexes and the member order of
      // DocumentConflict must change together.
      return db::DocumentConflict{row.text(0), row.text(1), row.text(2), row.text(3),
                                  row.text(4), row.text(5), row.text(6), row.integer(7) != 0};
    });
  }
  db::test::WorkspaceDir ws_;
  std::optional<db::Connection> conn_;
};

// One edit of note "n" against what this device holds: the content it keeps, the stamp it
// stores and whether the merge left a conflict.
struct EditCase {
  const char* name;
  Opt local;       // the page's content here
  Opt local_hlc;   // its state
  bool tombstone;  // the state marks it deleted
  Opt base;        // a merge base the sender started from (kept here as a shadow)
  Opt known;       // an older version kept here as a shadow
  std::string incoming;
  Opt incoming_base;  // the version the sender replaced
  std::string hlc;
  Opt want;  // nothing: no page
  std::string want_hlc;
  int want_conflicts;
  bool want_tree_changed;
};

// The base weighs more than the stamp. If the sender replaced exactly the local text, its version
// is taken even when older: 0005 over 0009, and the state goes back to 0005. A text known here as
// an older version changes nothing. Otherwise the texts are merged, and the stamp settles lines
// both sides changed. Against a tombstone, the newer stamp wins.
TEST_F(RemoteNoteApply, EditKeepsFastForwardsOrMergesAsItsStampsAndBasesSay) {
  // With local A, X, C and incoming A, B, D, line two changed only here and line three only there,
  // giving A, X, D. With incoming A, Y, C both changed line two: the newer stamp picks the line
  // and a conflict is recorded. When the base hash matches no shadow, the lines of both sides are
  // kept.
  const std::string base = "A\nB\nC";
  // clang-format off
  const EditCase cases[] = {
      {"sender edited exactly the local version", "A\nB", "0009", false, {}, {}, "A\nC", "A\nB",
       "0005", "A\nC", "0005", 0, false},
      {"same content keeps the later stamp", "S", "0009", false, {}, {}, "S", {}, "0005", "S",
       "0009", 0, false},
      {"a known older version leaves the note", "new", "0009", false, {}, "old", "old", "older",
       "0004", "new", "0009", 0, false},
      {"different lines merge", "A\nX\nC", "0002", false, base, {}, "A\nB\nD", base, "0003",
       "A\nX\nD", "0003", 0, false},
      {"same line, remote newer", "A\nX\nC", "0002", false, base, {}, "A\nY\nC", base, "0003",
       "A\nY\nC", "0003", 1, false},
      {"same line, local newer", "A\nX\nC", "0004", false, base, {}, "A\nY\nC", base, "0003",
       "A\nX\nC", "0004", 1, false},
      {"an unknown base merges two ways and drops no line", "A\nX\nC", "0002", false, base, {},
       "A\nB\nD", "unknown", "0003", "A\nB\nD\nX\nC", "0003", 0, false},
      {"deleted here after the edit", {}, "0009", true, {}, {}, "late", {}, "0005", {}, "0009",
       0, false},
      {"edited after the delete", {}, "0003", true, {}, {}, "back", {}, "0005", "back", "0005",
       0, true},
      {"new here", {}, {}, false, {}, {}, "fresh", {}, "0005", "fresh", "0005", 0, true},
  };
  // clang-format on
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM pages");
    sql("DELETE FROM _note_shadows");
    sql("DELETE FROM _sync_hlc_state");
    sql("DELETE FROM _document_conflicts");
    if (c.local) page("n", *c.local);
    if (c.local_hlc) db::write_hlc_state(conn(), "note", "n", *c.local_hlc, {}, c.tombstone);
    if (c.base) shadow("n", *c.base, "0001");
    if (c.known) shadow("n", *c.known, "0001");

    // The op names "n.md" but the page is "n": the extension is dropped to find the note, and the
    // report uses the id.
    const auto report = apply(edit("n.md", c.incoming, c.incoming_base, c.hlc));
    EXPECT_EQ(content("n"), c.want);
    const auto state = db::read_hlc_state(conn(), "note", "n");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->updated_hlc, c.want_hlc);
    EXPECT_EQ(conflicts().size(), static_cast<std::size_t>(c.want_conflicts));
    EXPECT_EQ(report.conflicts_recorded, static_cast<std::uint64_t>(c.want_conflicts));
    EXPECT_EQ(report.tree_changed, c.want_tree_changed);
    if (!c.want) {
      EXPECT_EQ(report.ops_applied, 0u);
      EXPECT_TRUE(report.modified_notes.empty());
      continue;
    }
    // Holds even when the text stays as it was, as with a known older version: the entry still
    // counts and the note is still listed.
    EXPECT_EQ(report.ops_applied, 1u);
    EXPECT_EQ(report.modified_notes, std::vector<std::string>{"n"});
    EXPECT_FALSE(state->is_deleted);
    EXPECT_EQ(state->base_hash, sha256_hex(*c.want));
    // Both texts must stay as shadows: the sender's next edit would name the incoming one as its
    // base, an edit made on the merged result the other.
    EXPECT_TRUE(has_shadow("n", c.incoming));
    EXPECT_TRUE(has_shadow("n", *c.want));
  }
}

// An edit's conflict id is built from device and sequence number, so applying entry 12 twice
// leaves one row. The second meeting rewrites it, and resolved goes back to false.
TEST_F(RemoteNoteApply, AnEditConflictIsKeptUnderItsEntryAndReplacedWhenMetAgain) {
  page("n", "A\nX\nC");
  db::write_hlc_state(conn(), "note", "n", "0002", {}, false);
  shadow("n", "A\nB\nC", "0001");
  const OpLogEntry entry = edit("n", "A\nY\nC", "A\nB\nC", "0003", 12);
  (void)apply(entry);
  sql("UPDATE _document_conflicts SET resolved = 1");
  // Puts the local line back. After the first apply the page holds the remote text, and equal
  // texts give no conflict.
  sql("UPDATE pages SET content = 'A\nX\nC'");
  (void)apply(entry);
  const db::DocumentConflict want{db::entry_conflict_id(kDevice, 12),
                                  "n",
                                  "A\nX\nC",
                                  "A\nY\nC",
                                  "A\nB\nC",
                                  kDevice,
                                  "0003",
                                  false};
  EXPECT_EQ(want.id, std::string("conf_") + kDevice + "_12");
  EXPECT_EQ(conflicts(), std::vector<db::DocumentConflict>{want});
}

TEST_F(RemoteNoteApply, AnEditOlderThanTheLatestClearingComesBackOnlyToANoteThatStayed) {
  // The clearing at 0005 acts as a tombstone for notes without a page: an edit of 0004 cannot
  // bring back "gone". "stayed" still has its page, whose text A is the edit's base, so B is
  // taken.
  db::write_hlc_state(conn(), db::kPagesClearedType, db::kPagesClearedId, "0005", {}, true);
  page("stayed", "A");
  db::write_hlc_state(conn(), "note", "stayed", "0006", {}, false);
  EXPECT_EQ(apply(edit("gone", "late", {}, "0004")).ops_applied, 0u);
  EXPECT_EQ(apply(edit("stayed", "B", "A", "0004")).ops_applied, 1u);
  EXPECT_EQ(ids(), std::vector<std::string>{"stayed"});
  EXPECT_EQ(content("stayed"), "B");
}

// Where an edit lands when this device has moved the note or a folder above it.
TEST_F(RemoteNoteApply, AnEditFollowsRecordedMovesUnlessItRecreatesTheOldPath) {
  // The moves date from 0005. An edit with a base continues an existing note and follows the move.
  // Without a base the stamp decides: 0009 is newer than the move and creates a new "n", while
  // 0004 predates it and goes to "m".
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> moves;  // recorded at "0005"
    std::string page;                                        // where the note is here
    std::string path;                                        // what the edit names
    bool has_base;
    std::string hlc;
    std::string want;
  } cases[] = {
      {"a moved note", {{"n", "m"}}, "m", "n", true, "0009", "m"},
      {"a moved note, re-created by a newer edit", {{"n", "m"}}, "m", "n", false, "0009", "n"},
      {"a moved note, older edit without a base", {{"n", "m"}}, "m", "n", false, "0004", "m"},
      {"a moved folder", {{"a", "x"}}, "x/b/c", "a/b/c", true, "0009", "x/b/c"},
      {"the deepest moved folder", {{"a", "x"}, {"a/b", "y"}}, "y/c", "a/b/c", true, "0009", "y/c"},
      {"a look-alike folder", {{"a_b", "x"}}, "x/c", "axb/c", true, "0009", "axb/c"},
  };
  // With a to x and a/b to y both recorded, a/b/c lands at y/c, not x/b/c: the deepest folder
  // wins. The move of a_b must not catch axb/c, as it would if the underscore worked as a LIKE
  // wildcard.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM pages");
    sql("DELETE FROM _sync_renames");
    for (const auto& [from, to] : c.moves) db::record_rename_chain(conn(), from, to, "0005");
    page(c.page, "old");
    const std::string base = "old";
    const auto report = apply(edit(c.path, "new", c.has_base ? Opt(base) : Opt(), c.hlc));
    EXPECT_EQ(report.modified_notes, std::vector<std::string>{c.want});
    EXPECT_TRUE(content(c.want));
    const bool recreated = c.want == c.path && c.want != c.page;
    // Re-creating a path must remove its recorded move, or later edits of the new note would be
    // sent elsewhere. In the folder cases the note's own path has no row to begin with, since the
    // move names the folder.
    EXPECT_EQ(
        rows("SELECT old_path, new_path FROM _sync_renames WHERE old_path = ?1", {c.path}).empty(),
        recreated || c.moves.front().first != c.path);
  }
}

TEST_F(RemoteNoteApply, MovingAFolderMovesEveryPathBelowItByExactPrefix) {
  // "fzx/a" would match the LIKE pattern f_x/% through its wildcard, and "F_X/a" through LIKE's
  // ASCII case folding; both must stay put. Each page holds its own id as text, which shows where
  // a moved page came from.
  for (const char* id : {"f_x", "f_x/a", "f_x/b", "fzx/a", "F_X/a"}) page(id, id);
  // A path with only a shadow moves too, so an edit under the new path can still find its merge
  // base.
  shadow("f_x/gone", "only a base", "0001");
  db::write_hlc_state(conn(), "note", "f_x/a", "0002", {}, false);

  const auto report = apply(move("f_x", "g", "0005"));
  EXPECT_EQ(ids(), (std::vector<std::string>{"F_X/a", "fzx/a", "g", "g/a", "g/b"}));
  EXPECT_EQ(content("g/a"), "f_x/a");
  EXPECT_EQ(report.renamed_notes,
            (Rows{{"f_x", "g"}, {"f_x/a", "g/a"}, {"f_x/b", "g/b"}, {"f_x/gone", "g/gone"}}));
  EXPECT_TRUE(report.tree_changed);
  EXPECT_EQ(report.ops_applied, 1u);
  EXPECT_TRUE(has_shadow("g/gone", "only a base"));
  // Old paths become tombstones with the move's stamp and moved pages get live states with it.
  // "g/gone" has none, because no page moved there.
  EXPECT_EQ(states(), (Rows{{"f_x", "0005:1"},
                            {"f_x/a", "0005:1"},
                            {"f_x/b", "0005:1"},
                            {"f_x/gone", "0005:1"},
                            {"g", "0005:0"},
                            {"g/a", "0005:0"},
                            {"g/b", "0005:0"}}));
}

// Two devices moved one note, to "a" (older) and to "b" (newer). Whichever move arrives first,
// the note ends at "b", and an edit sent to "a" by the device that moved it there lands at "b".
TEST_F(RemoteNoteApply, TwoMovesOfOneNoteEndWhereTheNewerPutItWhicheverArrivesFirst) {
  for (const bool newer_first : {true, false}) {
    sql("DELETE FROM pages; DELETE FROM _note_shadows; DELETE FROM _sync_renames;"
        "DELETE FROM _sync_hlc_state");
    page("n", "A");
    shadow("n", "A", "0001");
    const OpLogEntry to_a = move("n", "a", "0003", 1);
    const OpLogEntry to_b = move("n", "b", "0005", 2);
    // If the newer move comes first, the note is already at "b" and the older one must not pull it
    // back. If the older comes first, the newer still names "n" although the note now sits at "a".
    apply(newer_first ? to_b : to_a);
    apply(newer_first ? to_a : to_b);
    (void)apply(edit("a", "A\nX", "A", "0006", 3));
    // The edit of "a" has a base, so it follows recorded moves. In both orders "a" must lead on to
    // "b", even when the note was never at "a" on this device.
    EXPECT_EQ(ids(), std::vector<std::string>{"b"}) << newer_first;
    EXPECT_EQ(content("b"), "A\nX") << newer_first;
  }
}

TEST_F(RemoteNoteApply, MovingOntoANoteMergesIntoItAndItsTasksAndEventsFollow) {
  page("t", "A\nX\nC");
  page("s", "A\nB\nD");
  // This base lets the merge see that "t" changed only line two and "s" only line three, so both
  // changes survive. It is stored under the moved note here and under the target in the
  // repeated-move test; either serves.
  shadow("s", "A\nB\nC", "0001");
  db::write_hlc_state(conn(), "note", "t", "0002", {}, false);
  db::write_hlc_state(conn(), "note", "s", "0003", {}, false);
  sql("INSERT INTO tasks (id, title, page_id) VALUES ('t1', 'on t', 't'), ('t2', 'on s', 's')");
  sql("INSERT INTO events (id, title, start_time, end_time, page_id) "
      "VALUES ('e1', 'on s', '2025-03-01', '2025-03-01', 's')");

  const auto report = apply(move("s", "t", "0004"));
  EXPECT_EQ(ids(), std::vector<std::string>{"t"});
  EXPECT_EQ(content("t"), "A\nX\nD");
  EXPECT_TRUE(conflicts().empty());
  EXPECT_EQ(report.conflicts_recorded, 0u);
  EXPECT_EQ(rows("SELECT id, page_id FROM tasks UNION ALL SELECT id, page_id FROM events "
                 "ORDER BY 1"),
            (Rows{{"e1", "t"}, {"t1", "t"}, {"t2", "t"}}));
  EXPECT_EQ(states(), (Rows{{"s", "0004:1"}, {"t", "0004:0"}}));
}

TEST_F(RemoteNoteApply, ARepeatedMoveMergeKeepsOneConflictRow) {
  const auto setup = [&] {
    sql("DELETE FROM pages");
    page("t", "A\nX\nC");
    page("s", "A\nY\nC");
  };
  setup();
  shadow("t", "A\nB\nC", "0001");
  const auto first = apply(move("s", "t", "0004"));
  sql("UPDATE _document_conflicts SET resolved = 1");
  setup();
  // The id comes from the path and the two text hashes, so another entry, with sequence 9 and
  // stamp 0006, still meets the first row. That row is left alone: it keeps stamp 0004 and stays
  // resolved, unlike an edit conflict met again.
  const auto again = apply(move("s", "t", "0006", 9));

  EXPECT_EQ(first.conflicts_recorded, 1u);
  EXPECT_EQ(again.conflicts_recorded, 0u);
  const db::DocumentConflict want{
      db::merge_conflict_id("t", sha256_hex("A\nY\nC"), sha256_hex("A\nX\nC")),
      "t",
      "A\nX\nC",
      "A\nY\nC",
      "A\nB\nC",
      kDevice,
      "0004",
      true};
  EXPECT_EQ(conflicts(), std::vector<db::DocumentConflict>{want});
}

TEST_F(RemoteNoteApply, MovingAPathWithoutAPageStillMovesWhatPointsToIt) {
  page("t", "here");
  sql("PRAGMA foreign_keys = OFF");
  sql("INSERT INTO tasks (id, title, page_id) VALUES ('t1', 'orphan', 'gone')");
  sql("PRAGMA foreign_keys = ON");

  const auto report = apply(move("gone", "t", "0004"));
  EXPECT_EQ(content("t"), "here");
  EXPECT_EQ(rows("SELECT id, page_id FROM tasks"), (Rows{{"t1", "t"}}));
  EXPECT_EQ(states(), (Rows{{"gone", "0004:1"}}));
  EXPECT_EQ(report.renamed_notes, (Rows{{"gone", "t"}}));
}

TEST_F(RemoteNoteApply, AMoveOntoOrIntoItselfChangesNothing) {
  page("f", "f");
  page("f/a", "a");
  // The first move would put a folder below itself; in the second, both names mean the same note
  // once the extension is dropped.
  for (const auto& entry : {move("f", "f/sub", "0004"), move("f.md", "f", "0004")}) {
    const auto report = apply(entry);
    EXPECT_EQ(report.ops_applied, 0u);
    EXPECT_EQ(ids(), (std::vector<std::string>{"f", "f/a"}));
  }
}

// Fails the one statement that is running at the `at`-th progress call, as a busy database
// would, and nothing after it.
class OneInterruption {
 public:
  OneInterruption(sqlite3* db, int at) : db_(db), at_(at) {
    // With an interval of 1, SQLite calls back about once per virtual machine instruction, so
    // failures can also be placed in the middle of a statement.
    sqlite3_progress_handler(db_, 1, &on_progress, this);
  }
  ~OneInterruption() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
  bool fired() const { return fired_; }

 private:
  static int on_progress(void* self) {
    auto* me = static_cast<OneInterruption*>(self);
    // With at = 3, two calls return 0 and the third returns 1, which aborts the running statement
    // with SQLITE_INTERRUPT. From then on fired_ lets later statements run.
    if (me->fired_ || ++me->calls_ < me->at_) return 0;
    me->fired_ = true;
    return 1;
  }
  sqlite3* db_;
  int at_;
  int calls_ = 0;
  bool fired_ = false;
};

TEST_F(RemoteNoteApply, AFailureAnywhereStopsTheEntryUnreportedOrChangesNothingOfItsOutcome) {
  const auto fixture = [&] {
    for (const char* table : {"tasks", "pages", "pages_fts", "_note_shadows", "_sync_hlc_state",
                              "_sync_renames", "_document_conflicts"})
      sql(std::string("DELETE FROM ") + table);
    // Line two differs between the two pages, the base and the edits, so merging has to deal with
    // a contested line. The recorded move from "old" to "s" also takes the first edit through a
    // path lookup.
    page("t", "A\nX\nC");
    page("s", "A\nY\nC");
    shadow("t", "A\nB\nC", "0001");
    db::write_hlc_state(conn(), "note", "t", "0002", {}, false);
    db::record_rename_chain(conn(), "old", "s", "0001");
    sql("INSERT INTO tasks (id, title, page_id) VALUES ('t1', 'on s', 's')");
  };
  for (const OpLogEntry& entry :
       {edit("old", "A\nZ\nC", "A\nB\nC", "0003"), edit("t", "A\nZ\nC", "A\nB\nC", "0003"),
        move("s", "t", "0004")}) {
    SCOPED_TRACE(serialize_oplog_entry(entry));
    fixture();
    (void)apply(entry);
    const auto want = dump();
    // Needs no upper bound: once at exceeds the number of progress calls the entry causes, nothing
    // fires and the loop ends.
    for (int at = 1;; ++at) {
      fixture();
      db::SyncApplyReport report;
      bool fired = false;
      bool stopped = false;
      {
        // The scopes set the order. The handler goes in after the savepoint opens and comes off
        // before its release, so neither is hit, and the step and savepoint are gone before dump()
        // reads the tables.
        auto unit = db::Savepoint::begin(conn());
        ASSERT_TRUE(unit);
        db::ApplyStep step(conn(), "test");
        {
          OneInterruption interruption(conn().handle(), at);
          dispatch(step, entry, report);
          fired = interruption.fired();
        }
        stopped = step.stopped();
        if (!stopped) EXPECT_TRUE(unit->release()) << at;
      }
      if (!fired) break;
      // Two outcomes are allowed. A stopped step must report no applied entry and no modified
      // note. A step that went on despite the interruption must leave the same rows as the
      // undisturbed run.
      if (stopped) {
        EXPECT_EQ(report.ops_applied, 0u) << at;
        EXPECT_TRUE(report.modified_notes.empty()) << at;
      } else {
        EXPECT_EQ(dump(), want) << at;
      }
    }
  }
}

TEST_F(RemoteNoteApply, TheMirrorFollowsMovedAndEditedNotes) {
  ASSERT_TRUE(workspace::set_markdown_mirroring_mode(ws_.path(), "normal"));
  const fs::path root = ws_.path();
  fs::create_directories(root / "f");
  test::write_bytes(root / "f" / "a.md", "a");
  test::write_bytes(root / "s.md", "s");
  test::write_bytes(root / "t.md", "t");
  page("f", "");
  page("f/a", "a");
  page("s", "s");
  page("t", "t");

  db::SyncApplyReport report = apply(move("f", "g", "0004"));
  const auto merged = apply(move("s", "t", "0004", 9));
  const auto edited = apply(edit("g/a", "<p>new</p>", "a", "0005", 10));
  // Joins the lists into one report, as if a single pass had applied all three entries. The mirror
  // then meets "g/a" both as a moved and as an edited note.
  for (const auto* part : {&merged, &edited}) {
    report.renamed_notes.insert(report.renamed_notes.end(), part->renamed_notes.begin(),
                                part->renamed_notes.end());
    report.modified_notes.insert(report.modified_notes.end(), part->modified_notes.begin(),
                                 part->modified_notes.end());
  }
  mirror_remote_note_changes(ws_.path(), conn(), report);

  EXPECT_FALSE(fs::exists(root / "f"));
  EXPECT_FALSE(fs::exists(root / "s.md"));
  EXPECT_FALSE(fs::exists(root / "g.md"));  // a folder has no file
  EXPECT_EQ(test::file_bytes(root / "g" / "a.md"), "new");
  EXPECT_EQ(test::file_bytes(root / "t.md"), *content("t"));
}

using RemoteNoteIngest = test::IngestWorkspace;

TEST_F(RemoteNoteIngest, APassLeavesTheMirrorOfWhatItApplied) {
  ASSERT_TRUE(workspace::set_markdown_mirroring_mode(ws.path(), "normal"));
  // The first open comes before the op-log is written, so the entries are still waiting for the
  // pass below. The temporary connection closes at the end of this statement.
  ASSERT_TRUE(db::open_workspace_db(ws.path()));
  using test::kDeviceA;
  using test::stamp;
  test::write_bytes(
      oplog_directory(ws.path()) / "a.oplog",
      test::frames({test::entry(kDeviceA, 1, stamp(1),
                                db::UpsertNoteOp{"n", "<p>hello</p>", {}, {}, "restricted", 0}),
                    test::entry(kDeviceA, 2, stamp(2), db::RenameNoteOrFolderOp{"n", "m"})}));

  const auto outcome = workspace::replay_outside_changes(ws.path());
  EXPECT_EQ(outcome.report.renamed_notes, (Rows{{"n", "m"}}));
  // The first entry creates "n" and the second moves it within the same pass, so only the final
  // place may have a file.
  EXPECT_FALSE(fs::exists(fs::path(ws.path()) / "n.md"));
  EXPECT_EQ(test::file_bytes(fs::path(ws.path()) / "m.md"), "hello");
}

}  // namespace
}  // namespace kestry::sync
