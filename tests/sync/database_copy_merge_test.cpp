/*
 * Merges a second database, the copy, into a live one and checks what the live one holds
 * afterwards. A test fills two in-memory databases with pages, merge bases, stamps and renames,
 * calls merge_database_copy, and compares the returned outcome: the number of changed notes and
 * whether the merge was whole. The live rows are then read back through content_of or plain SQL.
 * The fixture owns both databases, and start_over replaces them so that the cases of a table do
 * not see each other's rows.
 */
#include "sync/database_copy_merge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/sha256.h"
#include "db/conflict_rows.h"
#include "db/db_test_support.h"
#include "db/schema.h"

namespace kestry::sync {
namespace {

using db::Connection;

// Stamps order as text, so the smaller leading part makes kEarly older than kLate whatever device
// name follows.
constexpr const char* kEarly = "0000018c00001-0000-dev_a";
constexpr const char* kLate = "0000018c00002-0000-dev_b";

// A merge base of a note. fill works out the hash from the content, so the two agree in the stored
// row.
struct Shadow {
  std::string path;
  std::string content;
  std::string hlc = kEarly;
};

// The stamp of a note. With deleted set it records a deletion, which can stand without a page of
// that id.
struct Clock {
  std::string id;
  std::string hlc;
  bool deleted = false;
};

struct Rename {
  std::string from;
  std::string to;
};

// What one database holds before the merge.
struct Side {
  std::vector<std::pair<std::string, std::string>> pages;  // id, content
  std::vector<Shadow> shadows;
  std::vector<Clock> clocks;
  std::vector<Rename> renames;
};

// A failing ASSERT leaves only this function and marks the test as failed; the caller goes on. The
// id also serves as the title, because ?1 is used twice.
void fill(const Connection& conn, const Side& side) {
  for (const auto& [id, content] : side.pages) {
    ASSERT_TRUE(
        conn.execute("INSERT INTO pages (id, title, content) VALUES (?1, ?1, ?2)", {id, content}));
  }
  for (const Shadow& s : side.shadows) {
    ASSERT_TRUE(conn.execute("INSERT INTO _note_shadows VALUES (?1, ?2, ?3, ?4)",
                             {s.path, sha256_hex(s.content), s.content, s.hlc}));
  }
  for (const Clock& c : side.clocks) {
    ASSERT_TRUE(
        conn.execute("INSERT INTO _sync_hlc_state (entity_type, entity_id, updated_hlc, is_deleted)"
                     " VALUES ('note', ?1, ?2, ?3)",
                     {c.id, c.hlc, c.deleted ? 1 : 0}));
  }
  for (const Rename& r : side.renames) {
    ASSERT_TRUE(
        conn.execute("INSERT INTO _sync_renames VALUES (?1, ?2, ?3)", {r.from, r.to, kEarly}));
  }
}

// Gives nullopt when the query yields no text, so a case can demand that a note is absent and not
// merely empty.
std::optional<std::string> content_of(const Connection& conn, const std::string& id) {
  auto content = db::query_row_first_text(conn, "SELECT content FROM pages WHERE id = ?1", {id});
  if (!content) return std::nullopt;
  return *content;
}

// Uses EXPECT because a failing ASSERT returns without a value and so needs a void function. Each
// open of ":memory:" makes a separate database, so the live side and the copy share no rows.
Connection fresh_database() {
  auto opened = Connection::open(":memory:");
  EXPECT_TRUE(opened);
  EXPECT_TRUE(db::ensure_workspace_schema(*opened));
  return std::move(opened).value();
}

class DatabaseCopyMerge : public db::test::SeamReset {
 protected:
  void SetUp() override {
    SeamReset::SetUp();
    start_over();
  }
  // Replaces both databases with empty ones that have the workspace schema; references taken from
  // live() before the call no longer hold.
  void start_over() {
    live_.emplace(fresh_database());
    copy.emplace(fresh_database());
  }
  const Connection& live() const { return *live_; }
  std::optional<Connection> live_;
  std::optional<Connection> copy;
};

TEST_F(DatabaseCopyMerge, DecidesNoteByNote) {
  // An expected nullopt means the live pages must not hold that id. In the second case old.md.md
  // loses both suffixes and becomes old, which the live rename carries on to new, so the text ends
  // under new alone. In the last three, the base A, C with X put in on one side and Y on the other
  // gives A, X, Y, C, whichever side holds which line.
  struct Case {
    const char* name;
    Side live;
    Side copy;
    // Counts notes whose live page was written; taking over a merge base alone leaves it at 0.
    std::uint64_t changed;
    std::vector<std::pair<std::string, std::optional<std::string>>> expected;
  } cases[] = {
      {"only in the copy", {}, {{{"a", "hello"}}}, 1, {{"a", "hello"}}},
      {"a doubled .md and a live move are followed",
       {.renames = {{"old", "new"}}},
       {{{"old.md.md", "x"}}},
       1,
       {{"new", "x"}, {"old", std::nullopt}, {"old.md.md", std::nullopt}}},
      {"the copy's own moves are followed",
       {},
       {.pages = {{"r1", "x"}}, .renames = {{"r1", "r2"}}},
       1,
       {{"r2", "x"}, {"r1", std::nullopt}}},
      {"a newer live deletion wins",
       {.clocks = {{"a", kLate, true}}},
       {.pages = {{"a", "x"}}, .clocks = {{"a", kEarly}}},
       0,
       {{"a", std::nullopt}}},
      {"a deletion no newer than the copy brings the note back",
       {.clocks = {{"a", kEarly, true}}},
       {.pages = {{"a", "x"}}, .clocks = {{"a", kEarly}}},
       1,
       {{"a", "x"}}},
      {"an unstamped copy loses to a deletion",
       {.clocks = {{"a", "000000000001-0000-dev_a", true}}},
       {{{"a", "x"}}},
       0,
       {{"a", std::nullopt}}},
      {"identical texts", {{{"a", "same"}}}, {{{"a", "same"}}}, 0, {{"a", "same"}}},
      {"the live text is an earlier version of the copy's",
       {{{"a", "v1"}}},
       {.pages = {{"a", "v2"}}, .shadows = {{"a", "v1"}}},
       1,
       {{"a", "v2"}}},
      {"the copy's text is an earlier version of the live one",
       {.pages = {{"a", "v2"}}, .shadows = {{"a", "v1"}}},
       {{{"a", "v1"}}},
       0,
       {{"a", "v2"}}},
      {"both changed since a base: live first when neither is stamped",
       {.pages = {{"a", "A\nX\nC"}}, .shadows = {{"a", "A\nC"}}},
       {{{"a", "A\nY\nC"}}},
       1,
       {{"a", "A\nX\nY\nC"}}},
      {"both changed since a base: on equal stamps the copy is the newer side",
       {.pages = {{"a", "A\nX\nC"}}, .shadows = {{"a", "A\nC"}}, .clocks = {{"a", kEarly}}},
       {.pages = {{"a", "A\nY\nC"}}, .clocks = {{"a", kEarly}}},
       1,
       {{"a", "A\nX\nY\nC"}}},
      {"both changed since a base: the insertions in their lines' order whatever the stamps",
       {.pages = {{"a", "A\nY\nC"}}, .shadows = {{"a", "A\nC"}}, .clocks = {{"a", kLate}}},
       {.pages = {{"a", "A\nX\nC"}}, .clocks = {{"a", kEarly}}},
       1,
       {{"a", "A\nX\nY\nC"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases insert a page with the id a, which would collide with the rows of an earlier
    // case.
    start_over();
    fill(live(), c.live);
    fill(*copy, c.copy);
    EXPECT_EQ(merge_database_copy(live(), *copy), (CopyMergeOutcome{c.changed, true}));
    for (const auto& [id, content] : c.expected) EXPECT_EQ(content_of(live(), id), content) << id;
  }
}

// The note f/a leaves cover_width NULL in the copy and must read "restricted" in the live
// database. Both notes are absent there, so both count as changed.
TEST_F(DatabaseCopyMerge, AnInsertedNoteKeepsTheCopysColumnsAndItsMergeBase) {
  ASSERT_TRUE(copy->execute_batch(
      "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width) VALUES"
      " ('f/a', 'Title', 'text', 'f', 'cover.png', NULL),"
      " ('b', 'B', 'text b', NULL, NULL, '80')"));
  EXPECT_EQ(merge_database_copy(live(), *copy).changed, 2u);
  // In SQL a NULL operand makes the whole concatenation NULL, so one column left unset would turn
  // the row into the empty fallback and fail the comparison.
  auto row = db::query_row_first_text(
      live(),
      "SELECT title || '|' || parent_id || '|' || cover_image || '|' || cover_width"
      " FROM pages WHERE id = 'f/a'",
      {});
  EXPECT_EQ(row.value_or(""), "Title|f|cover.png|restricted");
  EXPECT_EQ(content_of(live(), "b"), "text b");
  // The inserted text is also stored as a merge base under its own hash, which lets a later merge
  // tell an edit on one side from an edit on both.
  auto base = db::query_row_first_text(
      live(),
      "SELECT base_content FROM _note_shadows WHERE relative_path = 'f/a' AND base_hash = ?1",
      {sha256_hex("text")});
  EXPECT_EQ(base.value_or(""), "text");
}

TEST_F(DatabaseCopyMerge, IdenticalTextsWriteNothingEvenWhenTitlesDiffer) {
  ASSERT_TRUE(
      live().execute_batch("INSERT INTO pages (id, title, content) VALUES ('a', 'L', 't')"));
  ASSERT_TRUE(copy->execute_batch("INSERT INTO pages (id, title, content) VALUES ('a', 'C', 't')"));
  // A snapshot of the rows also catches writes to bookkeeping tables, which the changed count
  // would not show.
  const std::vector<std::string> before = db::test::all_rows(live());
  EXPECT_EQ(merge_database_copy(live(), *copy), (CopyMergeOutcome{0, true}));
  EXPECT_EQ(db::test::all_rows(live()), before);
}

// Both sides hold the base "v" of note a, with different stamps. The live row keeps kEarly and is
// not restamped with kLate, while the base of b, unknown to the live side, is added with its own
// stamp.
TEST_F(DatabaseCopyMerge, AMergeBaseTheLiveDatabaseHoldsIsKept) {
  fill(live(), {.shadows = {{"a", "v", kEarly}}});
  fill(*copy, {.shadows = {{"a", "v", kLate}, {"b", "w", kLate}}});
  EXPECT_EQ(merge_database_copy(live(), *copy), (CopyMergeOutcome{0, true}));
  EXPECT_EQ(db::query_text_list(live(),
                                "SELECT relative_path || ' ' || updated_hlc FROM _note_shadows"
                                " ORDER BY relative_path",
                                {}),
            (std::vector<std::string>{std::string("a ") + kEarly, std::string("b ") + kLate}));
}

// Both sides replaced the base line B, one with X and one with Y, so the texts cannot be joined.
// Neither side is stamped, and the copy counts as the newer one: its Y goes into the page while
// the conflict row keeps both texts.
TEST_F(DatabaseCopyMerge, AConflictKeepsBothTextsOnceAndTheNewerStretchIsWritten) {
  fill(live(), {.pages = {{"a", "A\nX\nC"}}, .shadows = {{"a", "A\nB\nC"}}});
  fill(*copy, {{{"a", "A\nY\nC"}}});
  EXPECT_EQ(merge_database_copy(live(), *copy), (CopyMergeOutcome{1, true}));
  EXPECT_EQ(content_of(live(), "a"), "A\nY\nC");

  // The user resolves it; then the same two texts meet again (the live database lost what the
  // first merge wrote): the resolved conflict is not opened a second time.
  ASSERT_TRUE(live().execute("UPDATE _document_conflicts SET resolved = 1"));
  ASSERT_TRUE(live().execute("UPDATE pages SET content = 'A\nX\nC' WHERE id = 'a'"));
  // Left in place, this base would mark the copy's text as an earlier version of the live one, and
  // the second merge would change nothing instead of meeting the conflict again.
  ASSERT_TRUE(
      live().execute("DELETE FROM _note_shadows WHERE base_hash = ?1", {sha256_hex("A\nY\nC")}));
  EXPECT_EQ(merge_database_copy(live(), *copy), (CopyMergeOutcome{1, true}));

  auto conflicts = db::query_list_skipping(
      live(),
      "SELECT id, local_content, remote_content, base_content, remote_device_id, resolved"
      " FROM _document_conflicts",
      {}, [](db::Row& row) {
        return row.text(0) + "|" + row.text(1) + "|" + row.text(2) + "|" + row.text(3) + "|" +
               row.text(4) + "|" + std::to_string(row.integer(5));
      });
  // The id is built from the path and the hashes of both texts, live text first, so the second
  // merge arrives at the same id. One row with resolved still 1 shows that it was neither doubled
  // nor reopened.
  const std::string id = db::merge_conflict_id("a", sha256_hex("A\nX\nC"), sha256_hex("A\nY\nC"));
  EXPECT_EQ(conflicts, (std::vector<std::string>{id + "|A\nX\nC|A\nY\nC|A\nB\nC|database copy|1"}));
}

TEST_F(DatabaseCopyMerge, AnEmptyOrForeignCopyWritesNothing) {
  const std::vector<std::string> before = db::test::all_rows(live());
  EXPECT_EQ(merge_database_copy(live(), *copy), (CopyMergeOutcome{0, true}));
  auto foreign = Connection::open(":memory:");
  ASSERT_TRUE(foreign);
  // The tables have the expected names but lack columns such as content and base_hash. The merge
  // treats such a copy as holding nothing, and still reports itself whole.
  ASSERT_TRUE(foreign->execute_batch(
      "CREATE TABLE pages (id TEXT); INSERT INTO pages VALUES ('a');"
      "CREATE TABLE _note_shadows (relative_path TEXT); INSERT INTO _note_shadows VALUES ('a')"));
  EXPECT_EQ(merge_database_copy(live(), *foreign), (CopyMergeOutcome{0, true}));
  EXPECT_EQ(db::test::all_rows(live()), before);
}

TEST_F(DatabaseCopyMerge, AMergeWhoseWritesFailIsNotWhole) {
  fill(*copy, {.pages = {{"a", "x"}}, .renames = {{"r1", "r2"}}});
  // With query_only on, SQLite refuses writes on this connection while reads still work, so the
  // merge fails only when it tries to store something.
  ASSERT_TRUE(live().execute_batch("PRAGMA query_only = ON"));
  EXPECT_FALSE(merge_database_copy(live(), *copy).whole);
  ASSERT_TRUE(live().execute_batch("PRAGMA query_only = OFF"));
  // The failed attempt must not stand in the way of a later one: the same copy merges whole once
  // writes are possible.
  EXPECT_TRUE(merge_database_copy(live(), *copy).whole);
  EXPECT_EQ(content_of(live(), "a"), "x");
}

}  // namespace
}  // namespace kestry::sync
