// The idle connection that keeps the write-ahead log open between commands.
#include "db/wal_keeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "db/db_test_support.h"
#include "db/vault_persist.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

class WalKeeper : public test::SeamReset {
 protected:
  void TearDown() override {
    release_wal_keeper();
    SeamReset::TearDown();
  }
  fs::path wal() const { return ws.db_file().string() + "-wal"; }
  test::WorkspaceDir ws;
};

TEST_F(WalKeeper, TheLogOutlivesEachCommandUntilTheWorkspaceIsLeft) {
  for (int i = 0; i < 2; ++i) {
    auto conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title) VALUES (?, 't')", {std::to_string(i)}));
  }
  EXPECT_TRUE(fs::exists(wal())) << "closing a command's connection checkpoints nothing";

  test::set_configured_workspace(ws.path());
  release_workspace_db();
  // The timed fold may have its own connection open at that moment; its close is then the last.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fs::exists(wal()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(fs::exists(wal())) << "the last close folds the log back and removes it";
  auto conn = open_workspace_db(ws.path());
  EXPECT_EQ(query_text_list(*conn, "SELECT id FROM pages ORDER BY id", {}),
            (std::vector<std::string>{"0", "1"}));
}

// A copy of `kestry.db` alone, as a file-syncing service takes it, soon holds every commit.
TEST_F(WalKeeper, TheLogIsFoldedIntoTheFileSoonAfterACommit) {
  {
    auto conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title) VALUES ('folded', 't')", {}));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (fs::file_size(wal()) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(fs::file_size(wal()), 0u) << "the log is truncated once folded";

  kestry::test::TempDir elsewhere{"kestry-copy"};
  const fs::path copy = elsewhere.path() / "kestry.db";
  fs::copy_file(ws.db_file(), copy);
  auto conn = Connection::open(copy.string());
  ASSERT_TRUE(conn);
  EXPECT_EQ(query_text_list(*conn, "SELECT id FROM pages", {}), (std::vector<std::string>{"folded"}));
}

// A file put in place of the database (by a file-syncing service, a restore) must be read as it
// is: the log the keeper still holds was written for the file that is gone.
TEST_F(WalKeeper, AFileReplacedUnderItsNameIsNotReadWithTheOldLog) {
  const fs::path replacement = ws.db_file().string() + ".incoming";
  {
    auto conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("VACUUM INTO ?", {replacement.string()}));
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES (?, 'old', ?)",
                                {"old" + std::to_string(i), std::string(3000, 'o')}));
    }
  }
  ASSERT_TRUE(fs::exists(wal()));
  {
    auto incoming = Connection::open(replacement.string());
    ASSERT_TRUE(incoming);
    ASSERT_TRUE(incoming->execute("INSERT INTO pages (id, title) VALUES ('new', 'new')", {}));
  }
  fs::rename(replacement, ws.db_file());

  auto conn = open_workspace_db(ws.path());
  ASSERT_TRUE(conn);
  EXPECT_EQ(query_text_list(*conn, "PRAGMA integrity_check", {}), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(query_text_list(*conn, "SELECT id FROM pages", {}), (std::vector<std::string>{"new"}));
}

// A file-syncing service puts the other copy's log and index in place of this copy's, by rename,
// while this process holds its own log open with commits not yet folded into the file.
TEST_F(WalKeeper, SidecarsReplacedUnderALiveLogAreNeverReadAsItsOwn) {
  const fs::path other = ws.db_file().string() + ".other";
  std::optional<Connection> other_conn;
  {
    auto conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("VACUUM INTO ?", {other.string()}));
  }
  // The other copy's log, with commits of its own, and its index.
  other_conn.emplace(Connection::open(other.string()).value());
  ASSERT_TRUE(other_conn->execute_batch("PRAGMA journal_mode = WAL;"));
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(other_conn->execute("INSERT INTO pages (id, title, content) VALUES (?, 'b', ?)",
                                    {"b" + std::to_string(i), std::string(2000, 'b')}));
  }
  // A reader's snapshot holds this copy's commits in its log: no fold can take them yet.
  std::optional<Connection> reader(Connection::open(ws.db_file().string()).value());
  ASSERT_TRUE(reader->execute_batch("BEGIN; SELECT count(*) FROM pages;"));
  {
    auto conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn);
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES (?, 'a', ?)",
                                {"a" + std::to_string(i), std::string(3000, 'a')}));
    }
  }
  for (const char* sidecar : {"-wal", "-shm"}) {
    const fs::path incoming = ws.db_file().string() + ".incoming" + sidecar;
    fs::copy_file(other.string() + sidecar, incoming);
    fs::rename(incoming, ws.db_file().string() + sidecar);
  }
  reader.reset();

  {
    auto conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title) VALUES ('after', 'a')", {}));
  }
  auto conn = open_workspace_db(ws.path());
  ASSERT_TRUE(conn);
  EXPECT_EQ(query_text_list(*conn, "PRAGMA integrity_check", {}), (std::vector<std::string>{"ok"}));
  EXPECT_EQ(query_text_list(*conn, "SELECT id FROM pages WHERE title = 'a'", {}).size(), 41u)
      << "this copy's commits are all kept";
}

// Files of this process whose names contain `part`, read from /proc/self/fd.
int open_files_named(const std::string& part) {
  int count = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (!ec && target.find(part) != std::string::npos) ++count;
  }
  return count;
}

TEST_F(WalKeeper, AWorkspaceFoundGoneLetsItsFilesGo) {
  ASSERT_TRUE(open_workspace_db(ws.path()));
  EXPECT_GT(open_files_named(ws.db_file().string()), 0);
  fs::remove_all(fs::path(ws.path()) / ".kestry");
  EXPECT_FALSE(open_workspace_db(ws.path()));
  EXPECT_EQ(open_files_named(ws.db_file().string()), 0);
}

}  // namespace
}  // namespace kestry::db
