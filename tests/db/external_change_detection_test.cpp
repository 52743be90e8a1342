// The cheap outside-change test: database copies by name, a replaced encrypted image only
// after this process recorded the file, and other devices' op-logs through sync's answer.
#include "db/external_change_detection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db/db_file_snapshots.h"
#include "db/db_test_support.h"
#include "db/outside_changes.h"
#include "db/vault_holder.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the next check looks at it.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class UnreadOplog final : public OutsideChanges {
 public:
  Status ingest(const std::string&, const Connection&, bool, WriteLockToken) override { return {}; }
  bool has_unread_oplogs(const std::string&) override { return true; }
};

TEST(ExternalChangeDetection, DatabaseCopyNames) {
  struct Case {
    const char* name;
    bool copy;
  } cases[] = {
      {"kestry (2).db", true},        {"Kestry-Conflict.DB", true}, {"KESTRY.db", false},
      {"kestry.db", false},           {"kestry.db-wal", false},     {"kestry.db-shm", false},
      {"kestry.db.plain.tmp", false}, {"kestry.tmp.123", false},    {"other.db", false},
      {"kestry\xff.db", false},
  };
  // Case is ignored, so "Kestry-Conflict.DB" is a copy while "KESTRY.db" is still the workspace's
  // own file. The byte 0xff in the last name is not valid UTF-8, and such a name is no copy even
  // though it starts and ends like one.
  for (const Case& c : cases) EXPECT_EQ(is_database_copy_name(c.name), c.copy) << c.name;
}

TEST(ExternalChangeDetection, OnlyRegularCopyFilesCount) {
  test::WorkspaceDir ws;
  EXPECT_FALSE(detect_external_changes(ws.path()));
  fs::create_directories(fs::path(ws.path()) / ".kestry" / "kestry (3).db");  // a folder
  write_bytes(fs::path(ws.path()) / ".kestry" / "kestry.db", "x");
  // The folder has a copy's name but is no regular file, and kestry.db is the workspace's own, so
  // neither counts.
  EXPECT_FALSE(detect_external_changes(ws.path()));
  write_bytes(fs::path(ws.path()) / ".kestry" / "kestry (2).db", "copy");
  EXPECT_TRUE(detect_external_changes(ws.path()));
}

TEST(ExternalChangeDetection, AReplacedImageCountsOnlyOnceRecordedAndUnderTheHolder) {
  test::WorkspaceDir ws;
  write_bytes(ws.db_file(), "sealed image");
  EXPECT_FALSE(db_file_changed_externally(ws.path()));  // never written here
  record_db_file_snapshot(ws.db_file());
  EXPECT_FALSE(db_file_changed_externally(ws.path()));
  write_bytes(ws.db_file(), "another device's image");
  EXPECT_TRUE(db_file_changed_externally(ws.path()));

  // The file still differs from its snapshot here; the same state is reported as a change below,
  // once a holder is installed for this workspace.
  EXPECT_FALSE(detect_external_changes(ws.path()));  // a plain workspace: the op-logs tell
  const std::string uri = next_vault_memory_uri();
  auto keeper = open_vault_memory(uri);
  ASSERT_TRUE(keeper);
  install_vault_holder(ws.path(), ws.db_file(), uri, std::move(*keeper));
  EXPECT_TRUE(detect_external_changes(ws.path()));
  // The holder is shared by the process and this test has no fixture to reset it, so it has to be
  // dropped here or later tests would find it.
  drop_vault_holder();

  // An empty file differs from the snapshot as well, yet it does not count as another image.
  write_bytes(ws.db_file(), "");
  EXPECT_FALSE(db_file_changed_externally(ws.path()));
}

TEST(ExternalChangeDetection, UnreadOplogsAreSyncsAnswer) {
  test::WorkspaceDir ws;
  EXPECT_FALSE(has_unread_oplogs(ws.path()));
  install_outside_changes(std::make_shared<UnreadOplog>());
  // The workspace has neither a copy nor a holder, so this answer can come from the installed fake
  // alone.
  EXPECT_TRUE(detect_external_changes(ws.path()));
  install_outside_changes(nullptr);
}

}  // namespace
}  // namespace kestry::db
