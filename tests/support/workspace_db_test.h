// A test with a workspace of its own: the folder and its database made before each test, and
// statements run on it one at a time, each on a fresh connection as the commands open theirs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/sql_value.h"
#include "db/workspace_db.h"
#include "support/temp_dir.h"

namespace kestry::test {

class WorkspaceDbTest : public testing::Test {
 protected:
  explicit WorkspaceDbTest(const std::string& prefix) : dir_(prefix) {}

  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / ".kestry");
    auto conn = db::open_workspace_db(root());
    ASSERT_TRUE(conn) << conn.message();
  }
  std::string root() const { return dir_.path().string(); }
  void sql(const std::string& statement, db::Params params = {}) {
    auto conn = db::open_workspace_db(root());
    ASSERT_TRUE(conn);
    auto stmt = conn->prepare(statement);
    ASSERT_TRUE(stmt) << stmt.message();
    ASSERT_TRUE(stmt->bind(params));
    ASSERT_TRUE(stmt->step()) << statement;
  }

  TempDir dir_;
};

}  // namespace kestry::test
