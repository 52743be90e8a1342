// Moving inline pictures of old pages and image rows into the blob store, then compacting.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/atomic_file.h"
#include "common/sha256.h"
#include "db/db_test_support.h"
#include "db/page_fts.h"
#include "workspace/storage_optimization.h"

namespace kestry::workspace {
namespace {

// Seeds pages and image rows through an open connection, runs a migration over the workspace and
// reads the rows back to see what replaced the pictures. One entry point takes only the workspace
// path and returns a result that can fail; the other also takes the connection that wrote the rows
// and returns a plain report. The expected reference is built here from the SHA-256 of the whole
// data URI text, so equal pictures must end up under one name.
const std::string kImage = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";

class StorageOptimization : public db::test::OpenedWorkspace {
 protected:
  // The injected fault is not tied to the fixture object, so it is cleared here or it could reach
  // the file writes of a later test.
  void TearDown() override {
    clear_file_faults_for_tests();
    OpenedWorkspace::TearDown();
  }
  std::string text(const std::string& sql) {
    auto v = db::query_text_list(*conn, sql, {});
    return v.empty() ? "<none>" : v[0];
  }
};

TEST_F(StorageOptimization, PicturesMoveOutAndTheChangedPagesAreCounted) {
  // Page 'c' has the start of a data URI but no base64 part, so it must not count as changed.
  ASSERT_TRUE(conn->execute(
      "INSERT INTO pages (id, title, content) VALUES ('a', 'a', ?), ('b', 'b', 'plain'), "
      "('c', 'c', 'data:image/ but no base64')",
      {"<p>x " + kImage + " y</p>"}));
  // With outdated text in the index, the later check passes only if the migration indexes the page
  // again. There each tag becomes a space and the reference vanishes, which leaves two spaces
  // between x and y.
  db::refresh_page_fts(*conn, "a", "stale index text");
  ASSERT_TRUE(conn->execute(
      "INSERT INTO images (id, filename, mime_type, data) VALUES ('i', 'f.png', 'image/png', ?)",
      {kImage}));

  auto report = migrate_inline_images_and_vacuum(ws.path());
  ASSERT_TRUE(report) << report.message();
  const std::string ref = "blob_ref:" + sha256_hex(kImage);
  EXPECT_EQ(report->migrated_pages_count, 1u);
  EXPECT_TRUE(report->vacuumed);
  EXPECT_GT(report->final_size_bytes, 0u);
  // The saving stops at zero: a file that grew from 100 to 120 bytes reports 0.
  EXPECT_EQ(report->saved_bytes, report->initial_size_bytes > report->final_size_bytes
                                     ? report->initial_size_bytes - report->final_size_bytes
                                     : 0);
  EXPECT_EQ(text("SELECT content FROM pages WHERE id = 'a'"), "<p>x " + ref + " y</p>");
  EXPECT_EQ(text("SELECT content FROM pages_fts WHERE id = 'a'"), " x  y ");
  EXPECT_EQ(text("SELECT data FROM images WHERE id = 'i'"), ref);
  // Exactly 40 characters are compared, which ends before the byte sizes that vary from run to
  // run.
  EXPECT_EQ(dump_json(to_json(*report)).substr(0, 40),
            R"({"migratedNotesCount":1,"vacuumed":true,)");
}

TEST_F(StorageOptimization, APictureThatCannotBeStoredStays) {
  ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES ('a', 'a', ?)",
                            {kImage}));
  // A full disk does not fail the run: the page keeps its inline picture, so nothing is lost.
  inject_file_fault_for_tests(FileStep::write, ENOSPC);
  auto report = migrate_inline_images_and_vacuum(ws.path());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->migrated_pages_count, 0u);
  EXPECT_EQ(text("SELECT content FROM pages WHERE id = 'a'"), kImage);
}

// After an import: on the writer's connection, rebuilt only when a picture moved out.
TEST_F(StorageOptimization, AfterAWriterTheFileIsRebuiltOnlyWhenAPictureMovedOut) {
  ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES ('b', 'b', 'plain')"));
  StorageOptimizationReport plain = migrate_inline_images_and_reclaim(ws.path(), *conn);
  EXPECT_EQ(plain.migrated_pages_count, 0u);
  EXPECT_FALSE(plain.vacuumed);

  ASSERT_TRUE(conn->execute(
      "INSERT INTO images (id, filename, mime_type, data) VALUES ('i', 'f.png', 'image/png', ?)",
      {kImage}));
  StorageOptimizationReport row = migrate_inline_images_and_reclaim(ws.path(), *conn);
  EXPECT_EQ(row.migrated_pages_count, 0u);
  EXPECT_TRUE(row.vacuumed) << "an image row's picture moved out";

  ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES ('a', 'a', ?)",
                            {"x " + kImage}));
  // The image row already holds a reference by now, so only the new page is left to move.
  StorageOptimizationReport page = migrate_inline_images_and_reclaim(ws.path(), *conn);
  EXPECT_EQ(page.migrated_pages_count, 1u);
  EXPECT_TRUE(page.vacuumed);
  const std::string ref = "blob_ref:" + sha256_hex(kImage);
  EXPECT_EQ(text("SELECT content FROM pages WHERE id = 'a'"), "x " + ref);
  EXPECT_EQ(text("SELECT data FROM images WHERE id = 'i'"), ref);
}

TEST_F(StorageOptimization, OnlyAMissingDatabaseFails) {
  EXPECT_EQ(migrate_inline_images_and_vacuum(ws.path() + "/nowhere").message(),
            db::kMissingWorkspaceMessage);
}

}  // namespace
}  // namespace kestry::workspace
