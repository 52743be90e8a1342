// Shared pieces of the database tests: a workspace folder, the configured workspace, fakes for
// the neighbours' seams, and dumps of a database's objects and rows.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_store.h"
#include "db/connection.h"
#include "db/outside_changes.h"
#include "db/query.h"
#include "db/schema_once.h"
#include "db/vault_holder.h"
#include "db/vault_setup.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "support/temp_dir.h"

namespace kestry::db::test {

// A folder holding `.kestry`, the shape of an initialised workspace.
class WorkspaceDir {
 public:
  WorkspaceDir() { std::filesystem::create_directories(dir_.path() / ".kestry"); }
  std::string path() const { return dir_.path().string(); }
  std::filesystem::path db_file() const { return dir_.path() / ".kestry" / "kestry.db"; }

 private:
  kestry::test::TempDir dir_{"kestry-ws"};
};

inline void set_configured_workspace(std::optional<std::string> path) {
  (void)config::update_app_config(
      [&](config::AppConfig& c) { c.workspace_path = std::move(path); });
}

// A vault that is set up; whether a key is held is the key cell's business
// (support/scoped_master_key.h).
class FakeVaultSetUp final : public VaultSetup {
 public:
  bool is_set_up(const std::optional<std::string>&) override { return true; }
};

class CountingIngest final : public OutsideChanges {
 public:
  Status ingest(const std::string& workspace, const Connection&, bool resume,
                WriteLockToken lock) override {
    ++calls;
    last_workspace = workspace;
    last_resume = resume;
    last_lock = lock;
    return {};
  }
  std::atomic<int> calls{0};
  std::string last_workspace;
  bool last_resume = true;
  WriteLockToken last_lock = WriteLockToken::free;
};

// Starts each test without an application database (tests of one process share the data
// folder) and puts every seam back to its own answer when the test ends.
class SeamReset : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(config::app_data_dir());
    schema_ensured_paths().forget(app_db_path().string());
  }
  void TearDown() override {
    install_vault_setup(nullptr);
    drop_vault_holder();
    install_outside_changes(nullptr);
    set_configured_workspace(std::nullopt);
  }
};

// A test with a freshly opened workspace database.
class OpenedWorkspace : public SeamReset {
 protected:
  void SetUp() override;
  WorkspaceDir ws;
  std::optional<Connection> conn;
};

// Every object of the database, one line each: type, name, table, SQL; sorted.
inline std::vector<std::string> schema_objects(const Connection& conn) {
  return query_list_skipping(conn,
                             "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || "
                             "COALESCE(sql, '-') FROM sqlite_master ORDER BY type, name",
                             {}, [](Row& row) { return row.text(0); });
}

// Every row of every table, as quoted SQL values, for "nothing changed" comparisons.
inline std::vector<std::string> all_rows(const Connection& conn) {
  std::vector<std::string> out;
  auto tables = query_text_list(conn,
                                "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
                                {});
  for (const std::string& table : tables) {
    auto columns = query_text_list(conn, "SELECT name FROM pragma_table_info(?1)", {table});
    if (columns.empty()) continue;
    std::string select = "SELECT '" + table + "'";
    for (const auto& c : columns) select += " || '|' || quote(\"" + c + "\")";
    select += " FROM \"" + table + "\" ORDER BY 1";
    auto rows = query_list_skipping(conn, select, {}, [](Row& row) { return row.text(0); });
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return out;
}

inline std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void OpenedWorkspace::SetUp() {
  SeamReset::SetUp();
  auto opened = open_workspace_db(ws.path());
  ASSERT_TRUE(opened) << opened.message();
  conn.emplace(std::move(opened).value());
}

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(KESTRY_FIXTURES_DIR) / "db" / name;
}

}  // namespace kestry::db::test
