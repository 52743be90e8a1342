// A workspace and its database for the replay and remote-apply tests, with other devices'
// entries written into its op-log folder as they would arrive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/db_test_support.h"
#include "db/query.h"
#include "db/workspace_db.h"
#include "support/temp_dir.h"
#include "sync/hlc.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_read_positions.h"
#include "sync/outside_ingest.h"
#include "sync_test_support.h"

namespace kestry::test {

inline constexpr const char* kDeviceA = "dev_aaaaaaaaaaaa";
inline constexpr const char* kDeviceB = "dev_bbbbbbbbbbbb";

// A stamp of `device` at `physical` milliseconds.
inline std::string stamp(std::uint64_t physical, const std::string& device = kDeviceA,
                         std::uint16_t counter = 0) {
  return sync::format_hlc({physical, counter}, device);
}

inline sync::OpLogEntry entry(const std::string& device, std::uint64_t seq, std::string hlc,
                              db::WorkspaceOp op) {
  return sync::OpLogEntry{device, seq, std::move(hlc), std::move(op)};
}

// The frames follow one another in the order given, with nothing between them, so the result can
// be written as one op-log file.
inline std::string frames(const std::vector<sync::OpLogEntry>& entries,
                          sync::FrameKey key = std::nullopt) {
  std::string bytes;
  for (const auto& e : entries) {
    auto frame = sync::encode_oplog_frame(e, key);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A frame that fails to encode is left out and the test is marked failed.
    EXPECT_TRUE(frame) << frame.message();
    if (frame) bytes += *frame;
  }
  return bytes;
}

// A workspace whose first open and passes take in other devices' op-logs through the real
// ingest, with the read positions cleared around each test.
class IngestWorkspace : public db::test::SeamReset {
 protected:
  // Read positions live outside the fixture, so those of an earlier test could hide entries from
  // this one. The folder and the ingest must be ready before a test opens the workspace, since the
  // first open already takes in op-logs.
  void SetUp() override {
    SeamReset::SetUp();
    sync::clear_oplog_read_positions();
    std::filesystem::create_directories(sync::oplog_directory(ws.path()));
    sync::install_outside_ingest();
  }
  // Undoes the setup in reverse, with the base class last.
  void TearDown() override {
    sync::clear_oplog_read_positions();
    SeamReset::TearDown();
  }
  db::test::WorkspaceDir ws;
};

// Opens the database itself during SetUp and does not install the ingest, so a test writes its
// op-logs after the first open.
class ReplayWorkspace : public testing::Test {
 protected:
  void SetUp() override {
    sync::clear_oplog_read_positions();
    std::filesystem::create_directories(sync::oplog_directory(root()));
    auto conn = db::open_workspace_db(root().string());
    ASSERT_TRUE(conn) << conn.message();
    conn_.emplace(std::move(*conn));
  }
  void TearDown() override { sync::clear_oplog_read_positions(); }

  std::filesystem::path root() const { return dir_.path() / "ws"; }
  std::string workspace() const { return root().string(); }
  const db::Connection& conn() const { return *conn_; }
  std::filesystem::path oplog(const std::string& name) const {
    return sync::oplog_directory(root()) / name;
  }
  void write_oplog(const std::string& name, const std::vector<sync::OpLogEntry>& entries,
                   sync::FrameKey key = std::nullopt) {
    write_bytes(oplog(name), frames(entries, key));
  }

  std::vector<std::string> texts(const std::string& sql) const {
    return db::query_text_list(conn(), sql, {});
  }
  // The ASSERT returns from this helper only: a failed batch fails the test, but its body carries
  // on.
  void exec(const std::string& sql) const { ASSERT_TRUE(conn().execute_batch(sql)) << sql; }

  // Declared before conn_ and so destroyed after it, which closes the connection before the
  // directory object goes.
  TempDir dir_{"kestry-replay"};
  std::optional<db::Connection> conn_;
};

}  // namespace kestry::test
