// The ingest behind the database layer's seam: the first open of a workspace and the watcher's
// replay take in what two other devices wrote, whether or not the caller holds the write lock.
#include "sync/outside_ingest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/external_change_detection.h"
#include "db/outside_changes.h"
#include "db/write_lock.h"
#include "replay_test_support.h"
#include "workspace/outside_replay.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;
using test::entry;
using test::kDeviceA;
using test::kDeviceB;
using test::stamp;

db::UpsertTaskOp task(const std::string& id) {
  return db::UpsertTaskOp{id, "", "T", "To Do", std::nullopt, std::nullopt};
}

class OutsideIngest : public test::IngestWorkspace {
 protected:
  // Writes the whole file again with the new frames behind the old ones, so a read position from
  // an earlier pass still fits. A missing file counts as empty.
  void append(const std::string& name, const std::vector<OpLogEntry>& entries) const {
    const fs::path file = oplog_directory(ws.path()) / name;
    const std::string before = fs::exists(file) ? test::file_bytes(file) : "";
    test::write_bytes(file, before + test::frames(entries));
  }
  // Opens the workspace itself, and a first open ingests. A test that wants to see another open do
  // that work has to make that open before calling this.
  std::vector<std::string> tasks() const {
    auto conn = db::open_workspace_db(ws.path());
    EXPECT_TRUE(conn);
    return conn ? db::query_text_list(*conn, "SELECT id FROM tasks ORDER BY 1", {})
                : std::vector<std::string>{};
  }
  // Makes the next open count as a first one, so that it ingests again within the same process.
  void forget_first_open() const { db::schema_ensured_paths().forget(ws.db_file().string()); }
};

TEST_F(OutsideIngest, FirstOpensOfReadersAndWritersTakeInOtherDevices) {
  append("a.oplog", {entry(kDeviceA, 1, stamp(1, kDeviceA), task("a1"))});
  append("b.oplog", {entry(kDeviceB, 1, stamp(2, kDeviceB), task("b1"))});
  ASSERT_TRUE(db::open_workspace_db(ws.path()));  // a reader: no write lock held
  EXPECT_EQ(tasks(), (std::vector<std::string>{"a1", "b1"}));

  // A writer's first open holds the write lock; the ingest must not take it again.
  append("b.oplog", {entry(kDeviceB, 2, stamp(3, kDeviceB), task("b2"))});
  forget_first_open();
  {
    // The block releases the lock before tasks() opens the workspace again.
    db::WorkspaceWriteLock lock;
    ASSERT_TRUE(db::open_workspace_db(ws.path()));
  }
  EXPECT_EQ(tasks(), (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST_F(OutsideIngest, TheWatchersReplayReportsWhatArrivedSinceTheLastPass) {
  append("a.oplog", {entry(kDeviceA, 1, stamp(1, kDeviceA), task("a1"))});
  ASSERT_TRUE(db::open_workspace_db(ws.path()));
  // The open above has already taken a1 in, so nothing is waiting.
  EXPECT_FALSE(db::detect_external_changes(ws.path()));

  // One entry removes a1 and the other adds a3, which gives two applied operations and leaves a3
  // alone in the table.
  append("a.oplog", {entry(kDeviceA, 2, stamp(2, kDeviceA), db::DeleteTaskOp{"a1"}),
                     entry(kDeviceA, 3, stamp(3, kDeviceA), task("a3"))});
  // Asking does not use the entries up: the replay after it still finds both, and only then does
  // the answer turn false.
  EXPECT_TRUE(db::detect_external_changes(ws.path()));
  const auto outcome = workspace::replay_outside_changes(ws.path());
  EXPECT_TRUE(outcome.applied);
  EXPECT_EQ(outcome.report.ops_applied, 2u);
  EXPECT_TRUE(outcome.report.tasks_or_events_changed);
  EXPECT_EQ(tasks(), std::vector<std::string>{"a3"});
  EXPECT_FALSE(db::detect_external_changes(ws.path()));
}

TEST_F(OutsideIngest, ALockedVaultReadsNothing) {
  append("a.oplog", {entry(kDeviceA, 1, stamp(1, kDeviceA), task("a1"))});
  // Opened before the vault is set up, so a1 is taken in and the connection stays usable for the
  // checks below.
  auto conn = db::open_workspace_db(ws.path());
  ASSERT_TRUE(conn);
  db::install_vault_setup(std::make_shared<db::test::FakeVaultSetUp>());
  append("a.oplog", {entry(kDeviceA, 2, stamp(2, kDeviceA), task("a2"))});
  // Taken after a2 was appended but before the ingest, so any reading of a2 would show as a moved
  // position.
  const auto before = oplog_read_position(oplog_directory(ws.path()) / "a.oplog");
  auto report = db::ingest_external_changes_reporting(ws.path(), *conn, true);
  ASSERT_TRUE(report);
  // A locked vault is no error: the report comes back, with nothing applied.
  EXPECT_EQ(report->ops_applied, 0u);
  // Had the position moved past a2, later passes would start behind it and miss it.
  EXPECT_EQ(oplog_read_position(oplog_directory(ws.path()) / "a.oplog"), before);
  EXPECT_EQ(db::query_text_list(*conn, "SELECT id FROM tasks", {}), std::vector<std::string>{"a1"});
}

}  // namespace
}  // namespace kestry::sync
