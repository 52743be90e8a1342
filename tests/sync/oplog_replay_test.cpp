/*
 * Replays op-log files written by other devices into a workspace database and checks how many
 * entries were applied and what they left behind. Three records decide what a pass does: read
 * positions remembered in the process, places kept per file in _sync_oplog_offsets, and marks for
 * applied entries in _sync_applied_ops. Tests clear some of these and keep others, so that the
 * count of applied entries shows which record was used. The last test works without the fixture
 * because it needs a second connection that blocks a write.
 */
#include "sync/oplog_replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/oplog_offset_rows.h"
#include "db/schema.h"
#include "db/vault_setup.h"
#include "replay_test_support.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;
using test::entry;
using test::kDeviceA;
using test::kDeviceB;
using test::stamp;

db::UpsertTaskOp task(const std::string& id, const std::string& title) {
  return db::UpsertTaskOp{id, "", title, "To Do", std::nullopt, std::nullopt};
}

class OplogReplay : public test::ReplayWorkspace {
 protected:
  db::SyncApplyReport replay(bool resume = true, std::size_t chunk = kReplayChunkBytes) {
    return replay_remote_oplogs(root(), conn(), std::nullopt, resume, db::WriteLockToken::free,
                                chunk);
  }
  // Each row becomes "id:title" in sorted order, so one comparison covers which tasks exist and
  // which write won.
  std::vector<std::string> tasks() const {
    return texts("SELECT id || ':' || title FROM tasks ORDER BY 1");
  }
  // A new process: nothing remembered, the database's places kept.
  void restart() const { clear_oplog_read_positions(); }
  // Without the marks an entry that is read again is also applied again, which turns an unwanted
  // second reading into a higher count.
  void forget_applied() const { exec("DELETE FROM _sync_applied_ops"); }
};

TEST_F(OplogReplay, WhatIsReadAndWhatIsNot) {
  // All cases use this one entry, so the marks, places and positions are cleared in each round;
  // otherwise a later case could give 0 just because an earlier one had applied it.
  const std::string one = test::frames({entry(kDeviceA, 1, stamp(1), task("t1", "T"))});
  const struct {
    const char* name;
    std::string file;
    std::string bytes;
    // This counts entries carried out, not rows changed: the copy expects 1 although task t1 is
    // already there from the case before.
    std::uint64_t applied;
  } cases[] = {
      {"TwentyEightBytes", "a.oplog", std::string(one).substr(0, 28), 0},
      {"OneFrame", "a.oplog", one, 1},
      {"CopyWithTextAfterTheSuffix", "a.oplog.sync-conflict-1", one, 1},
      {"NoSuffix", "a.log", one, 0},
      {"CutOffFrame", "a.oplog", one.substr(0, one.size() - 1), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The path for an empty name ends in a separator, so its parent is the op-log folder itself.
    fs::remove_all(oplog("").parent_path());
    fs::create_directories(oplog("").parent_path());
    forget_applied();
    exec("DELETE FROM _sync_oplog_offsets");
    restart();
    test::write_bytes(oplog(c.file), c.bytes);
    EXPECT_EQ(replay().ops_applied, c.applied);
  }
  fs::remove_all(oplog("").parent_path());
  EXPECT_EQ(replay().ops_applied, 0u);  // no op-log folder at all
}

TEST_F(OplogReplay, EntriesApplyByStampThenSeqThenReadingOrder) {
  // The same task, each write a tie or a step of the order: the last one applied stays.
  const struct {
    const char* name;
    std::vector<OpLogEntry> a, b;
    const char* title;
  } cases[] = {
      {"Stamp",
       {entry(kDeviceA, 1, stamp(2), task("t", "a-later"))},
       {entry(kDeviceB, 9, stamp(1), task("t", "b-earlier"))},
       "t:a-later"},
      {"SeqOnEqualStamps",
       {entry(kDeviceA, 5, stamp(1), task("t", "a5"))},
       {entry(kDeviceB, 3, stamp(1), task("t", "b3"))},
       "t:a5"},
      {"FilesInPathOrderOnEqualSeq",
       {entry(kDeviceA, 3, stamp(1), task("t", "a3"))},
       {entry(kDeviceB, 3, stamp(1), task("t", "b3"))},
       "t:b3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec(
        "DELETE FROM tasks; DELETE FROM _sync_hlc_state; DELETE FROM _sync_applied_ops;"
        "DELETE FROM _sync_oplog_offsets");
    restart();
    write_oplog("a.oplog", c.a);
    write_oplog("b.oplog", c.b);
    // Both entries count as applied, also the one whose title is then overwritten.
    EXPECT_EQ(replay().ops_applied, 2u);
    EXPECT_EQ(tasks(), std::vector<std::string>{c.title});
  }
}

TEST_F(OplogReplay, AppliedEntriesAreDroppedWhenFilesAreReadAgain) {
  write_oplog("a.oplog", {entry(kDeviceA, 1, stamp(1), task("t1", "one")),
                          entry(kDeviceA, 2, stamp(2), task("t2", "two"))});
  EXPECT_EQ(replay().ops_applied, 2u);
  // With the place and the remembered position gone, the file is read from its start. All three
  // entries are read, and the marks drop the first two.
  exec("DELETE FROM _sync_oplog_offsets");
  restart();
  test::write_bytes(oplog("a.oplog"),
                    test::file_bytes(oplog("a.oplog")) +
                        test::frames({entry(kDeviceA, 3, stamp(3), task("t3", "three"))}));
  EXPECT_EQ(replay(/*resume=*/false).ops_applied, 1u);
}

TEST_F(OplogReplay, ANewProcessGoesOnFromTheDatabasesPlace) {
  const std::vector<OpLogEntry> first = {entry(kDeviceA, 1, stamp(1), task("t1", "one")),
                                         entry(kDeviceA, 2, stamp(2), task("t2", "two"))};
  write_oplog("a.oplog", first);
  EXPECT_EQ(replay().ops_applied, 2u);
  const auto size = fs::file_size(oplog("a.oplog"));
  // Places are stored under the bare file name, and after a full reading the place equals the file
  // size.
  EXPECT_EQ(db::read_applied_oplog_offsets(conn()).at("a.oplog").applied_offset, size);

  // Had the file been read again from its start, the forgotten marks would apply it again.
  restart();
  forget_applied();
  EXPECT_EQ(replay(/*resume=*/false).ops_applied, 0u);
  test::write_bytes(oplog("a.oplog"),
                    test::file_bytes(oplog("a.oplog")) +
                        test::frames({entry(kDeviceA, 3, stamp(3), task("t3", "three"))}));
  // The pass before has filled the remembered positions again. Clearing them leaves the database's
  // place as the one thing that can keep entries 1 and 2, whose marks are gone, from being applied
  // a second time.
  restart();
  EXPECT_EQ(replay(/*resume=*/false).ops_applied, 1u);
}

TEST_F(OplogReplay, AReplacedFileIsReadFromItsStart) {
  const auto e = [](std::uint64_t seq, const char* title) {
    return entry(kDeviceA, seq, stamp(seq), task("t" + std::to_string(seq), title));
  };
  // In the second case the new first title is 28 characters longer and the second 2 shorter, so
  // the kept place falls 26 bytes before the end of the second frame. Reading on from there would
  // find no frame.
  const struct {
    const char* name;
    std::vector<OpLogEntry> replacement;
  } cases[] = {
      // Shorter than the place the database keeps.
      {"Shorter", {e(1, "x")}},
      // As long, but the frames lie elsewhere: no frame starts at the kept place.
      {"FramesElsewhere", {e(1, "a much longer title than before"), e(2, "b"), e(3, "c")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec(
        "DELETE FROM tasks; DELETE FROM _sync_hlc_state; DELETE FROM _sync_applied_ops;"
        "DELETE FROM _sync_oplog_offsets");
    restart();
    write_oplog("a.oplog", {e(1, "one"), e(2, "two")});
    ASSERT_EQ(replay().ops_applied, 2u);
    // The replacements reuse seqs 1 and 2. With the marks still there they would be dropped, and
    // the count could not show that the file was read from its start.
    forget_applied();
    restart();
    write_oplog("a.oplog", c.replacement);
    EXPECT_EQ(replay(/*resume=*/false).ops_applied, c.replacement.size());
  }
}

TEST_F(OplogReplay, FilesLargerThanAChunkAreReadWhole) {
  std::vector<OpLogEntry> entries;
  for (std::uint64_t seq = 1; seq <= 20; ++seq) {
    entries.push_back(entry(kDeviceA, seq, stamp(seq), task("t" + std::to_string(seq), "T")));
  }
  // One frame alone is larger than the chunk.
  entries.push_back(entry(kDeviceA, 21, stamp(21), task("big", std::string(1000, 'x'))));
  write_oplog("a.oplog", entries);
  std::string bytes = test::file_bytes(oplog("a.oplog"));
  // The frame after is still arriving: it is left for the next pass.
  const std::string late = test::frames({entry(kDeviceA, 22, stamp(22), task("late", "T"))});
  // Forty bytes hold the whole 29-byte header and a little of the payload, so the frame's length
  // is known but its end is not there yet.
  test::write_bytes(oplog("a.oplog"), bytes + late.substr(0, 40));
  EXPECT_EQ(replay(true, /*chunk=*/200).ops_applied, 21u);
  // The position stops at the end of the last whole frame, not at the end of the file, so the next
  // pass starts at the late frame's header.
  EXPECT_EQ(oplog_read_position(oplog("a.oplog")), bytes.size());
  test::write_bytes(oplog("a.oplog"), bytes + late);
  EXPECT_EQ(replay(true, 200).ops_applied, 1u);
  EXPECT_EQ(tasks().size(), 22u);
}

class VaultSetUp final : public db::VaultSetup {
 public:
  bool is_set_up(const std::optional<std::string>&) override { return true; }
};

TEST_F(OplogReplay, PlainFramesInAVaultedWorkspaceChangeNothing) {
  exec("INSERT INTO pages (id, title) VALUES ('keep', 'k')");
  db::install_vault_setup(std::make_shared<VaultSetUp>());
  const auto key = test::fixed_key();
  // These two are written without a key, and either would remove the page if it were carried out.
  // The frame in b.oplog is sealed with the vault's key and shows that the same pass still applies
  // what it can open.
  write_oplog("a.oplog", {entry(kDeviceA, 1, stamp(1), db::ResetWorkspaceOp{}),
                          entry(kDeviceA, 2, stamp(2), db::DeleteNoteOrFolderOp{"keep"})});
  test::write_bytes(oplog("b.oplog"),
                    test::frames({entry(kDeviceB, 1, stamp(3), task("t1", "sealed"))}, key));
  const auto report = replay_remote_oplogs(root(), conn(), key, true, db::WriteLockToken::free);
  db::install_vault_setup(nullptr);
  EXPECT_EQ(report.ops_applied, 1u);
  EXPECT_EQ(texts("SELECT id FROM pages"), std::vector<std::string>{"keep"});
  EXPECT_EQ(tasks(), std::vector<std::string>{"t1:sealed"});
  // Consumed: not offered again.
  EXPECT_EQ(oplog_read_position(oplog("a.oplog")), fs::file_size(oplog("a.oplog")));
}

TEST(OplogReplayTransient, AStoppedEntryEndsThePassAndTheNextPassAppliesIt) {
  test::TempDir dir{"kestry-replay"};
  const fs::path root = dir.path();
  fs::create_directories(oplog_directory(root));
  // The shared cache lets both connections open one in-memory database, and SQLite then locks
  // single tables: an unfinished read of events blocks writes to events, while tasks stays
  // writable.
  const std::string uri = "file:oplog_replay_locked?mode=memory&cache=shared";
  auto conn = db::Connection::open(uri);
  auto reader = db::Connection::open(uri);
  ASSERT_TRUE(conn && reader);
  ASSERT_TRUE(db::ensure_workspace_schema(*conn));
  ASSERT_TRUE(
      conn->execute_batch("INSERT INTO events (id, title, start_time, end_time)"
                          " VALUES ('e0', 'E', 's', 'e')"));
  clear_oplog_read_positions();
  const fs::path file = oplog_directory(root) / "a.oplog";
  // The blocked entry stands between two that could be applied, so the test can tell a pass that
  // stops from one that skips ahead.
  test::write_bytes(
      file, test::frames({entry(kDeviceA, 1, stamp(1), task("t1", "before")),
                          entry(kDeviceA, 2, stamp(2),
                                db::UpsertEventOp{"e1", std::nullopt, "E", "2025-01-01", "x"}),
                          entry(kDeviceA, 3, stamp(3), task("t3", "after"))}));
  const auto marks = [&] {
    return db::query_text_list(*conn, "SELECT CAST(seq AS TEXT) FROM _sync_applied_ops", {});
  };
  {
    auto reading = reader->prepare("SELECT id FROM events");
    ASSERT_TRUE(reading);
    ASSERT_TRUE(reading->step());  // the events table cannot be written meanwhile
    EXPECT_EQ(
        replay_remote_oplogs(root, *conn, std::nullopt, true, db::WriteLockToken::free).ops_applied,
        1u);
  }
  // Entry 3 waits although its table is free: applying it before entry 2 would break the order,
  // and moving the position past both would lose entry 2.
  EXPECT_EQ(marks(), std::vector<std::string>{"1"});
  EXPECT_LT(*oplog_read_position(file), fs::file_size(file));
  // The read statement ended with its scope, so the lock is gone. The pass starts again at entry 2
  // and applies it and entry 3, but not entry 1.
  EXPECT_EQ(
      replay_remote_oplogs(root, *conn, std::nullopt, true, db::WriteLockToken::free).ops_applied,
      2u);
  EXPECT_EQ(marks(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(*oplog_read_position(file), fs::file_size(file));
  // Positions belong to the process, not to this test's folder, so they are cleared for the tests
  // that follow.
  clear_oplog_read_positions();
}

}  // namespace
}  // namespace kestry::sync
