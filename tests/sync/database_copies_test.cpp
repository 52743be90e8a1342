/*
 * Runs the merging of stray database files into an open workspace and checks three things after
 * each pass: the returned count, the page ids in the live database and the files left in
 * `.kestry`. Conflict copies lie beside the database and are deleted once dealt with, while a
 * replaced `kestry.db` is merged in place and kept. Each test builds its images in memory, writes
 * them into the folder, and often runs the merge again to show that finished work is not repeated
 * and unfinished work is still there to pick up.
 */
#include "sync/database_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/db_file_snapshots.h"
#include "db/db_image_support.h"
#include "db/db_test_support.h"
#include "db/schema.h"
#include "db/vault_image.h"
#include "support/file_text.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;
using db::Connection;

// A workspace database copy holding one note.
std::string copy_with_note(const std::string& id, const std::string& content) {
  // ASSERT returns from the lambda only, so a failed statement marks the test failed but does not
  // stop the caller. `?1` is bound once and used twice, so the id is also the title.
  return db::test::database_image([&](const Connection& conn) {
    ASSERT_TRUE(db::ensure_workspace_schema(conn));
    ASSERT_TRUE(
        conn.execute("INSERT INTO pages (id, title, content) VALUES (?1, ?1, ?2)", {id, content}));
  });
}

// Looks at one level only and lists subfolders along with files, which lets the test see that a
// folder survived.
std::set<std::string> files_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Sorted by id, so a test can compare the list with a sorted expectation whatever order the rows
// were merged in.
std::vector<std::string> page_ids(const Connection& conn) {
  return db::query_text_list(conn, "SELECT id FROM pages ORDER BY id", {});
}

class DatabaseCopies : public db::test::OpenedWorkspace {
 protected:
  fs::path folder() const { return fs::path(ws.path()) / ".kestry"; }
  void place(const std::string& name, const std::string& bytes) const {
    kestry::test::write_file_text(folder() / name, bytes);
  }
};

TEST_F(DatabaseCopies, MergedAndEmptyCopiesGoAndTheRestStay) {
  const std::string good = copy_with_note("a", "from copy a");
  // A well-formed database whose `pages` is a view over another table that carries a trigger. Its
  // row `h` must not reach the live database, yet the file itself is expected to go.
  const std::string hostile = db::test::database_image([](const Connection& conn) {
    ASSERT_TRUE(conn.execute_batch(
        "CREATE TABLE notes (id TEXT, title TEXT, content TEXT);"
        "INSERT INTO notes VALUES ('h', 'h', 'hostile');"
        "CREATE VIEW pages AS SELECT id, title, content, NULL AS parent_id, NULL AS cover_image,"
        " NULL AS cover_width FROM notes;"
        "CREATE TRIGGER t AFTER INSERT ON notes BEGIN DELETE FROM notes; END"));
  });
  // `stays` tells whether the file must still be there after the pass. The names matter as much as
  // the bytes: `Kestry-Conflict.DB` counts as a copy despite its capitals, while `notes.db` is a
  // sound database that must be left alone because of its name.
  struct Case {
    const char* name;
    std::string bytes;
    bool stays;
  } cases[] = {
      {"kestry (2).db", good, false},
      {"Kestry-Conflict.DB", copy_with_note("b", "from copy b"), false},
      {"kestry (3).db", "", false},
      {"kestry (4).db", good.substr(0, good.size() / 2), true},
      {"kestry (5).db", db::test::damaged_pages(copy_with_note("c", "lost")), true},
      {"kestry (6).db", std::string(200, '\x11'), true},  // sealed, no key
      {"kestry (7).db", hostile, false},
      {"notes.db", copy_with_note("d", "not a copy"), true},
  };
  // Read before any case is placed, so the files the fixture itself made are expected to stay too.
  std::set<std::string> staying = files_in(folder());
  for (const Case& c : cases) {
    place(c.name, c.bytes);
    if (c.stays) staying.insert(c.name);
  }
  // A folder can bear a copy's name; it must be neither opened nor removed.
  fs::create_directory(folder() / "kestry (8).db");
  staying.insert("kestry (8).db");
  const std::vector<std::string> before = page_ids(*conn);

  // Four files go but only two count as merged, `a` and `b`: the empty file and the one with the
  // view are deleted without adding to the number.
  EXPECT_EQ(merge_db_conflict_copies(ws.path(), *conn, std::nullopt), 2u);
  EXPECT_EQ(files_in(folder()), staying);
  std::vector<std::string> expected = before;
  expected.insert(expected.end(), {"a", "b"});
  std::ranges::sort(expected);
  // Exact equality also proves that `c`, `d` and `h` brought in nothing.
  EXPECT_EQ(page_ids(*conn), expected);

  // Nothing left that opens: a second pass merges nothing and deletes nothing.
  EXPECT_EQ(merge_db_conflict_copies(ws.path(), *conn, std::nullopt), 0u);
  EXPECT_EQ(files_in(folder()), staying);
}

TEST_F(DatabaseCopies, ACopyWhoseMergeStoppedStaysForTheNextIngest) {
  place("kestry (2).db", copy_with_note("a", "text"));
  // With `query_only` on, SQLite refuses writes on the live connection, so the merge fails on the
  // receiving side while the copy itself is sound. Deleting the copy then would lose its page.
  ASSERT_TRUE(conn->execute_batch("PRAGMA query_only = ON"));
  merge_db_conflict_copies(ws.path(), *conn, std::nullopt);
  EXPECT_TRUE(fs::exists(folder() / "kestry (2).db"));
  ASSERT_TRUE(conn->execute_batch("PRAGMA query_only = OFF"));
  EXPECT_EQ(merge_db_conflict_copies(ws.path(), *conn, std::nullopt), 1u);
  EXPECT_FALSE(fs::exists(folder() / "kestry (2).db"));
}

TEST_F(DatabaseCopies, ASealedCopyMergesOnlyUnderItsKey) {
  const std::vector<std::uint8_t> key(32, 0x42);
  const std::vector<std::uint8_t> other_key(32, 0x43);
  place("kestry (2).db", *db::seal_database_image(key, copy_with_note("s", "sealed")));
  // The wrong key gives the same outcome as a damaged file: nothing merged, and the copy kept
  // until a pass has the right key.
  EXPECT_EQ(merge_db_conflict_copies(ws.path(), *conn, other_key), 0u);
  EXPECT_TRUE(fs::exists(folder() / "kestry (2).db"));
  EXPECT_EQ(merge_db_conflict_copies(ws.path(), *conn, key), 1u);
  EXPECT_FALSE(fs::exists(folder() / "kestry (2).db"));
  EXPECT_EQ(
      db::query_row_first_text(*conn, "SELECT content FROM pages WHERE id = 's'", {}).value_or(""),
      "sealed");
}

TEST_F(DatabaseCopies, AReplacedDatabaseFileIsMergedOnceAndOnlyWhenThisProcessRecordedIt) {
  // The live database is the vault's in-memory one; the file is its last written image.
  Connection live = std::move(Connection::open(":memory:")).value();
  ASSERT_TRUE(db::ensure_workspace_schema(live));
  const fs::path file = folder() / "kestry.db";
  // Lets go of the fixture's connection before the test writes over `kestry.db`; from here on only
  // `live` receives pages.
  conn.reset();
  kestry::test::write_file_text(file, copy_with_note("old", "x"));
  EXPECT_EQ(merge_replaced_db_file(ws.path(), live, std::nullopt), 0u) << "never recorded";

  // Recording makes the present file the known state, so its page `old` counts as already seen and
  // is not merged.
  db::record_db_file_snapshot(file);
  EXPECT_EQ(merge_replaced_db_file(ws.path(), live, std::nullopt), 0u) << "unchanged";
  kestry::test::write_file_text(file, copy_with_note("new", std::string(5000, 'y')));
  EXPECT_EQ(merge_replaced_db_file(ws.path(), live, std::nullopt), 1u);
  // `old` is missing because neither earlier call merged the first image; only the replacement
  // written after the recording came in.
  EXPECT_EQ(page_ids(live), (std::vector<std::string>{"new"}));
  EXPECT_EQ(merge_replaced_db_file(ws.path(), live, std::nullopt), 0u) << "merged once";
  // Unlike a conflict copy, this is the workspace's own database file, so it must outlast its
  // merge.
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace kestry::sync
