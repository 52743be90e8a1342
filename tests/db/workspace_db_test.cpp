// Which database an open reaches, its settings, its errors, and the first-open steps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "db/db_test_support.h"
#include "db/foreign_wal.h"
#include "db/schema_once.h"
#include "db/vault_persist.h"
#include "db/wal_keeper.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/scoped_master_key.h"

namespace kestry::db {
namespace {

using test::CountingIngest;
using test::FakeVaultSetUp;
using test::WorkspaceDir;

class OpenWorkspaceDb : public test::SeamReset {};

std::string main_file(const Connection& conn) {
  return *query_row_first_text(conn, "SELECT file FROM pragma_database_list WHERE name = 'main'",
                               {});
}

bool has_pages_table(const Connection& conn) {
  return query_row_exists(conn, "SELECT 1 FROM sqlite_master WHERE name = 'pages'", {}).ok();
}

TEST_F(OpenWorkspaceDb, OpensTheWorkspaceFileWithItsSettings) {
  WorkspaceDir ws;
  auto conn = open_workspace_db(ws.path());
  ASSERT_TRUE(conn) << conn.message();
  EXPECT_EQ(main_file(*conn), std::filesystem::canonical(ws.db_file()).string());
  auto pragma = [&](const char* name) {
    return *query_row(*conn, std::string("PRAGMA ") + name, {},
                      [](Row& row) { return row.integer(0); });
  };
  EXPECT_EQ(*query_row_first_text(*conn, "PRAGMA journal_mode", {}), "wal");
  EXPECT_EQ(pragma("synchronous"), 1);
  EXPECT_EQ(pragma("busy_timeout"), 5000);
  EXPECT_EQ(pragma("foreign_keys"), 1);
  EXPECT_EQ(pragma("cache_size"), -64000);
  EXPECT_EQ(pragma("temp_store"), 2);
  EXPECT_EQ(pragma("auto_vacuum"), 2);
  EXPECT_EQ(pragma("trusted_schema"), 0);
  EXPECT_TRUE(has_pages_table(*conn));
}

TEST_F(OpenWorkspaceDb, ANewFileGetsLargePagesAnExistingOneKeepsItsOwn) {
  struct Case {
    const char* name;
    const char* made_before;  // what an older program left in the file, if anything
    int64_t page_size;
  };
  const std::vector<Case> cases = {
      {"new file", nullptr, 8192},
      {"older file", "PRAGMA page_size = 4096; CREATE TABLE t (x)", 4096},
      {"older WAL file", "PRAGMA page_size = 16384; PRAGMA journal_mode = WAL; CREATE TABLE t (x)",
       16384},
  };
  for (const Case& c : cases) {
    WorkspaceDir ws;
    if (c.made_before) {
      auto raw = Connection::open(ws.db_file().string());
      ASSERT_TRUE(raw && raw->execute_batch(c.made_before)) << c.name;
    }
    auto conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn) << conn.message();
    EXPECT_EQ(*query_row(*conn, "PRAGMA page_size", {}, [](Row& row) { return row.integer(0); }),
              c.page_size)
        << c.name;
    EXPECT_EQ(*query_row_first_text(*conn, "PRAGMA journal_mode", {}), "wal") << c.name;
    EXPECT_TRUE(has_pages_table(*conn)) << c.name;
  }
}

TEST_F(OpenWorkspaceDb, EmptyArgumentMeansTheConfiguredWorkspace) {
  WorkspaceDir ws;
  test::set_configured_workspace(ws.path());
  for (const std::optional<std::string>& argument :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto conn = open_workspace_db(argument);
    ASSERT_TRUE(conn) << conn.message();
    EXPECT_EQ(main_file(*conn), std::filesystem::canonical(ws.db_file()).string());
  }
}

TEST_F(OpenWorkspaceDb, NoWorkspaceReachesTheApplicationDatabaseWithTheFullSchema) {
  auto ingest = std::make_shared<CountingIngest>();
  install_outside_changes(ingest);
  auto conn = open_workspace_db(std::nullopt);
  ASSERT_TRUE(conn) << conn.message();
  EXPECT_EQ(main_file(*conn), std::filesystem::weakly_canonical(app_db_path()).string());
  EXPECT_TRUE(has_pages_table(*conn));
  EXPECT_EQ(ingest->calls, 0);  // no workspace: no ingest
}

TEST_F(OpenWorkspaceDb, MissingFolderOrKestryIsCantOpenAndDropsOnlyItsOwnHolder) {
  install_vault_setup(std::make_shared<FakeVaultSetUp>());
  kestry::test::ScopedMasterKey key;
  WorkspaceDir held;
  ASSERT_TRUE(open_workspace_db(held.path()));
  ASSERT_TRUE(is_vault_holder_active(held.path()));

  kestry::test::TempDir plain;
  const std::string missing = (plain.path() / "gone").string();
  for (const std::string& folder : {plain.path().string(), missing}) {
    auto conn = open_workspace_db(folder);
    ASSERT_FALSE(conn);
    EXPECT_EQ(conn.error().code, 14);
    EXPECT_EQ(conn.error().extended_code, 14);
    EXPECT_EQ(conn.message(), "Workspace directory or .kestry does not exist on disk");
    EXPECT_TRUE(is_vault_holder_active(held.path())) << "another workspace's holder stays";
  }
  // A configured workspace that has gone behaves the same.
  test::set_configured_workspace(missing);
  EXPECT_EQ(open_workspace_db(std::nullopt).error().code, 14);

  // The held workspace's own folder gone: its holder goes, and does not come back with it.
  std::filesystem::remove_all(held.db_file().parent_path());
  EXPECT_EQ(open_workspace_db(held.path()).error().code, 14);
  std::filesystem::create_directories(held.db_file().parent_path());
  EXPECT_FALSE(is_vault_holder_active(held.path()));
}

TEST_F(OpenWorkspaceDb, LockedVaultIsAuth) {
  WorkspaceDir ws;
  install_vault_setup(std::make_shared<FakeVaultSetUp>());  // set up, no key held
  auto conn = open_workspace_db(ws.path());
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error().code, 23);
  EXPECT_EQ(conn.error().extended_code, 23);
  EXPECT_EQ(conn.message(), "Kestry vault is locked. Authentication required.");
  EXPECT_FALSE(std::filesystem::exists(ws.db_file()));  // the sealed file is never opened
}

TEST_F(OpenWorkspaceDb, KeyThatCannotLoadTheVaultIsAuthToo) {
  WorkspaceDir ws;
  install_vault_setup(std::make_shared<FakeVaultSetUp>());
  kestry::test::ScopedMasterKey key;
  const std::string sealed_under_another_key(200, '\x17');
  {
    std::ofstream out(ws.db_file(), std::ios::binary);
    out << sealed_under_another_key;
  }
  auto conn = open_workspace_db(ws.path());
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error().code, 23);
  EXPECT_EQ(conn.message(), "Kestry vault is locked. Authentication required.");
  EXPECT_FALSE(is_vault_holder_active(ws.path()));
  EXPECT_EQ(kestry::test::read_file_text(ws.db_file()), sealed_under_another_key);
}

TEST_F(OpenWorkspaceDb, UnlockedVaultReachesItsMemoryDatabase) {
  WorkspaceDir ws;
  install_vault_setup(std::make_shared<FakeVaultSetUp>());
  kestry::test::ScopedMasterKey key;
  auto ingest = std::make_shared<CountingIngest>();
  install_outside_changes(ingest);

  auto first = open_workspace_db(ws.path());
  ASSERT_TRUE(first) << first.message();
  ASSERT_TRUE(first->execute_batch("CREATE TABLE marker (x)"));
  // The holder serves the workspace now: later opens reach the same memory database, with
  // nothing of theirs spilling into temporary files and freed pages overwritten.
  for (int i = 0; i < 3; ++i) {
    auto again = open_workspace_db(ws.path());
    ASSERT_TRUE(again);
    EXPECT_TRUE(query_row_exists(*again, "SELECT 1 FROM sqlite_master WHERE name='marker'", {}));
    for (const char* setting : {"PRAGMA temp_store", "PRAGMA secure_delete"}) {
      const auto value = query_row(*again, setting, {}, [](Row& r) { return r.integer(0); });
      EXPECT_TRUE(value && *value >= 1) << setting;
    }
  }
  // The load took in outside changes once, reading every op-log from its start.
  EXPECT_EQ(ingest->calls, 1);
  EXPECT_FALSE(ingest->last_resume);
  EXPECT_FALSE(std::filesystem::exists(ws.db_file()));
}

TEST_F(OpenWorkspaceDb, FirstOpenStepsRunOncePerFile) {
  WorkspaceDir ws;
  auto ingest = std::make_shared<CountingIngest>();
  install_outside_changes(ingest);
  ASSERT_TRUE(open_workspace_db(ws.path()));
  EXPECT_EQ(ingest->calls, 1);
  EXPECT_EQ(ingest->last_workspace, ws.path());
  EXPECT_FALSE(ingest->last_resume);
  EXPECT_EQ(ingest->last_lock, WriteLockToken::free);
  EXPECT_TRUE(schema_ensured_paths().contains(ws.db_file().string()));

  auto second = open_workspace_db(ws.path());
  ASSERT_TRUE(second);
  EXPECT_EQ(ingest->calls, 1);
  // Settings still run on every open.
  EXPECT_EQ(*query_row(*second, "PRAGMA foreign_keys", {}, [](Row& r) { return r.integer(0); }),
            1);

  // The plaintext export forgets the path: the next open runs the first-open steps again.
  // A writer's first open tells the ingest that the write lock is held.
  schema_ensured_paths().forget(ws.db_file().string());
  {
    WorkspaceWriteLock lock;
    ASSERT_TRUE(open_workspace_db(ws.path()));
  }
  EXPECT_EQ(ingest->calls, 2);
  EXPECT_EQ(ingest->last_lock, WriteLockToken::held);
}

TEST_F(OpenWorkspaceDb, KestryFolderGivenForItsWorkspaceNamesTheSameFile) {
  WorkspaceDir ws;
  EXPECT_EQ(workspace_db_path(ws.path() + "/.kestry"), workspace_db_path(ws.path()));
  EXPECT_TRUE(is_initialized_workspace_dir(ws.path() + "/.kestry/"));
}

TEST_F(OpenWorkspaceDb, FailedSchemaPassIsRetriedAtTheNextOpen) {
  WorkspaceDir ws;
  {
    // An older `notes` row without a path cannot become a page: the pass fails.
    auto raw = Connection::open(ws.db_file().string());
    ASSERT_TRUE(raw);
    ASSERT_TRUE(raw->execute_batch("CREATE TABLE notes (content TEXT); "
                                   "INSERT INTO notes VALUES ('x');"));
  }
  auto failed = open_workspace_db(ws.path());
  ASSERT_FALSE(failed);
  EXPECT_FALSE(schema_ensured_paths().contains(ws.db_file().string()));
  {
    auto raw = Connection::open(ws.db_file().string());
    ASSERT_TRUE(raw->execute_batch("UPDATE notes SET content = 'kept'"));
    ASSERT_TRUE(raw->execute_batch("ALTER TABLE notes ADD COLUMN relative_path TEXT"));
    ASSERT_TRUE(raw->execute_batch("UPDATE notes SET relative_path = 'Fixed.md'"));
  }
  auto retried = open_workspace_db(ws.path());
  ASSERT_TRUE(retried) << retried.message();
  EXPECT_EQ(*query_row_first_text(*retried, "SELECT content FROM pages WHERE id = 'Fixed'", {}),
            "kept");
  EXPECT_TRUE(schema_ensured_paths().contains(ws.db_file().string()));
}

TEST_F(OpenWorkspaceDb, AFolderNamedLikeAUriIsStillAFile) {
  kestry::test::TempDir parent;
  const std::string name = "file:ws?mode=memory";
  std::filesystem::create_directories(parent.path() / name / ".kestry");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(parent.path());
  auto conn = open_workspace_db(name);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(conn) << conn.message();
  ASSERT_TRUE(conn->execute_batch("INSERT INTO pages (id, title) VALUES ('p', 'p')"));
  EXPECT_TRUE(std::filesystem::exists(parent.path() / name / ".kestry" / "kestry.db"));
}

TEST_F(OpenWorkspaceDb, AppDbCreatesItsFolder) {
  std::filesystem::remove_all(config::app_data_dir());
  auto conn = open_app_db();
  ASSERT_TRUE(conn) << conn.message();
  EXPECT_TRUE(std::filesystem::exists(app_db_path()));
  // Opened as it is: no schema pass.
  EXPECT_FALSE(has_pages_table(*conn));
}

}  // namespace
}  // namespace kestry::db

namespace kestry::db {
namespace {

// The first open while another program holds the write lock: a database whose schema is up to
// date opens without writing (so without waiting); one the pass must change gives one error.
TEST_F(OpenWorkspaceDb, TheFirstOpenUnderAnotherWritersLockWritesNothingOrFailsOnce) {
  struct Case {
    const char* name;
    const char* change;  // made before the lock is taken
    const char* answer;  // "" for success
  };
  const Case cases[] = {
      {"nothing to do", "", ""},
      {"an index to make", "DROP INDEX idx_tasks_status", "database is locked"},
      {"a row to fill", "INSERT INTO events (id, title, start_time, end_time, date) VALUES "
                        "('e', 'E', 's', 'e', '2026-01-01')",
       "database is locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkspaceDir ws;
    ASSERT_TRUE(open_workspace_db(ws.path()));
    auto other = Connection::open(ws.db_file().string());
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execute_batch(c.change));
    ASSERT_TRUE(other->execute_batch("BEGIN IMMEDIATE"));
    schema_ensured_paths().forget(ws.db_file().string());

    auto conn = open_workspace_db(ws.path());
    if (*c.answer == '\0') {
      EXPECT_TRUE(conn) << conn.message();
    } else {
      ASSERT_FALSE(conn);
      EXPECT_EQ(conn.message(), c.answer);
    }
    ASSERT_TRUE(other->execute_batch("ROLLBACK"));
    conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn) << conn.message();
    EXPECT_TRUE(query_row_exists(*conn, "SELECT 1 FROM sqlite_master WHERE name = 'idx_tasks_status'", {}));
    EXPECT_FALSE(query_row_exists(*conn, "SELECT 1 FROM events WHERE end_date IS NULL", {}));
  }
}

}  // namespace
}  // namespace kestry::db

namespace kestry::db {
namespace {

// The logs the first open put beside the workspace's file: copies kept for the user, and logs
// moved aside as another database's.
struct LogsAside {
  int copies = 0;
  int set_aside = 0;
};

LogsAside logs_aside(const WorkspaceDir& ws) {
  LogsAside found;
  for (const auto& entry : std::filesystem::directory_iterator(ws.db_file().parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("kestry.db-wal.foreign.")) ++found.set_aside;
    else if (name.starts_with("kestry.db-wal.")) ++found.copies;
  }
  return found;
}

// The log of another database beside the workspace's file is kept aside, never replayed into
// it; the workspace's own log is kept too, and used.
TEST_F(OpenWorkspaceDb, AnotherDatabasesLogIsSetAsideBeforeTheFirstOpen) {
  namespace fs = std::filesystem;
  for (const bool foreign : {true, false}) {
    SCOPED_TRACE(foreign ? "foreign log" : "own log");
    WorkspaceDir ws;
    const fs::path wal = ws.db_file().string() + "-wal";
    {
      auto own = Connection::open(ws.db_file().string());
      ASSERT_TRUE(own->execute_batch(
          "PRAGMA journal_mode = WAL; CREATE TABLE pages (id TEXT PRIMARY KEY, title TEXT NOT "
          "NULL, content TEXT NOT NULL DEFAULT '');"
          "INSERT INTO pages (id, title) VALUES ('Kept', 'Kept'); PRAGMA wal_checkpoint;"));
      if (!foreign) {
        ASSERT_TRUE(own->execute_batch("PRAGMA wal_autocheckpoint = 0;"
                                       "INSERT INTO pages (id, title) VALUES ('InLog', 'InLog')"));
        fs::copy_file(wal, ws.path() + "/own-wal");
      }
    }
    const fs::path other = ws.path() + "/other.db";
    if (foreign) {
      auto db = Connection::open(other.string());
      ASSERT_TRUE(db->execute_batch("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                    "CREATE TABLE other (x); INSERT INTO other VALUES (1);"));
      fs::copy_file(other.string() + "-wal", wal, fs::copy_options::overwrite_existing);
    } else {
      fs::copy_file(ws.path() + "/own-wal", wal, fs::copy_options::overwrite_existing);
    }

    auto conn = open_workspace_db(ws.path());
    ASSERT_TRUE(conn) << conn.message();
    const std::vector<std::string> expected =
        foreign ? std::vector<std::string>{"Kept"} : std::vector<std::string>{"InLog", "Kept"};
    EXPECT_EQ(query_text_list(*conn, "SELECT id FROM pages ORDER BY id", {}), expected);
    const LogsAside aside = logs_aside(ws);
    EXPECT_EQ(aside.copies, 1);
    EXPECT_EQ(aside.set_aside, foreign ? 1 : 0);
    release_wal_keeper();
  }
}

// A file-syncing service can carry back an older log of this very file after the file took its
// pages in and changed again. Replayed, its pages would put old index entries beside newer rows.
// A start lets the configured workspace go before it opens it again; that must not read the log
// either.
TEST_F(OpenWorkspaceDb, AnOlderLogOfTheFilesOwnIsSetAsideBeforeTheFirstOpen) {
  namespace fs = std::filesystem;
  WorkspaceDir ws;
  const fs::path wal = ws.db_file().string() + "-wal";
  const fs::path older = ws.path() + "/older-wal";
  {
    auto own = Connection::open(ws.db_file().string());
    ASSERT_TRUE(own->execute_batch(
        "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
        "CREATE TABLE pages (id TEXT PRIMARY KEY, title TEXT NOT NULL, content TEXT NOT NULL "
        "DEFAULT '', rank INTEGER);"
        "CREATE INDEX pages_rank ON pages(rank);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
        "  INSERT INTO pages (id, title, content, rank) SELECT 'p' || i, 't', printf('%.500c', 'x'),"
        "  i FROM n;"
        "PRAGMA wal_checkpoint(TRUNCATE);"
        "UPDATE pages SET rank = -1 WHERE id = 'p1';"));
    fs::copy_file(wal, older);
    ASSERT_TRUE(own->execute_batch("PRAGMA wal_checkpoint(TRUNCATE);"
                                   "UPDATE pages SET rank = 1000 WHERE id = 'p200';"
                                   "PRAGMA wal_checkpoint(TRUNCATE);"));
  }
  fs::copy_file(older, wal, fs::copy_options::overwrite_existing);

  test::set_configured_workspace(ws.path());
  release_workspace_db();
  auto conn = open_workspace_db(ws.path());
  ASSERT_TRUE(conn) << conn.message();
  EXPECT_EQ(query_text_list(*conn, "PRAGMA integrity_check", {}), std::vector<std::string>{"ok"});
  EXPECT_EQ(query_text_list(*conn, "SELECT id FROM pages WHERE rank IN (-1, 1000) ORDER BY id", {}),
            (std::vector<std::string>{"p1", "p200"}));
  release_wal_keeper();
}

// A log that another process is writing holds that process's commits: the judge of the first
// open must neither take it for a foreign one because the file is busy, nor copy it at every
// start. The other process here is SQLite's shell, with the shared index of the log and, as a
// program that keeps the file to itself would, without one.
TEST_F(OpenWorkspaceDb, ALogAnotherProcessIsWritingStaysWhereItIs) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* locking;
    bool judged;  // whether the judge can tell that the file is in use before it reads it
  };
  for (const Case& c : {Case{"shared", "", true}, Case{"exclusive", "PRAGMA locking_mode = "
                                                                    "EXCLUSIVE;", false}}) {
    SCOPED_TRACE(c.name);
    WorkspaceDir ws;
    const fs::path ready = ws.path() + "/ready";
    int to_shell[2];
    ASSERT_EQ(::pipe2(to_shell, O_CLOEXEC), 0);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    kestry::test::ChildProcess shell({"/usr/bin/sqlite3", ws.db_file().string()}, {},
                                     to_shell[0], quiet, -1);
    const std::string script =
        std::string(c.locking) +
        "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
        "CREATE TABLE pages (id TEXT PRIMARY KEY, title TEXT NOT NULL);"
        "INSERT INTO pages VALUES ('Written', 'Written');\n.shell touch '" + ready.string() +
        "'\n";
    ASSERT_EQ(::write(to_shell[1], script.data(), script.size()), ssize_t(script.size()));
    for (int i = 0; i < 500 && !fs::exists(ready); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(ready));

    set_aside_foreign_wal(ws.db_file());
    EXPECT_TRUE(fs::exists(ws.db_file().string() + "-wal"));
    const LogsAside aside = logs_aside(ws);
    EXPECT_EQ(aside.set_aside, 0);
    EXPECT_EQ(aside.copies, c.judged ? 0 : 1);

    ::close(to_shell[1]);
    ASSERT_EQ(shell.wait_for(std::chrono::seconds(10)), 0);
    auto conn = Connection::open(ws.db_file().string());
    ASSERT_TRUE(conn);
    EXPECT_EQ(query_text_list(*conn, "SELECT id FROM pages", {}),
              std::vector<std::string>{"Written"});
  }
}

}  // namespace
}  // namespace kestry::db
