// Row readers of page content, full page rows, images and dictionaries.
#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/library_rows.h"
#include "db/page_rows.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

using LibraryRows = test::OpenedWorkspace;

// Columns left out of the INSERT show how unset values are read: cover_width becomes nullopt and
// is written as null, while edit_count becomes 0.
TEST_F(LibraryRows, PageContentRow) {
  ASSERT_TRUE(conn->execute_batch(
      "INSERT INTO pages (id, title, content, cover_image, last_accessed_at, is_favorite, "
      "access_count) VALUES ('p', 'p', 'body', 'c.png', '2024-01-01 10:00:00', 2, 3)"));
  auto page = query_page_content_row(*conn, "p");
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, (PageContent{"body", "c.png", std::nullopt, "2024-01-01 10:00:00"}));
  EXPECT_EQ(dump_json(to_json(*page)),
            R"({"content":"body","coverImage":"c.png","coverWidth":null,"lastAccessedAt":"2024-01-01 10:00:00"})");
  // An unknown id is an error that answers is_no_rows, so a caller can tell an absent page from a
  // row that could not be read.
  EXPECT_TRUE(query_page_content_row(*conn, "missing").error().is_no_rows());

  auto full = query_page_full_row(*conn, "p");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->access_count, 3);
  EXPECT_EQ(full->edit_count, 0);
  EXPECT_EQ(full->is_favorite, 2);  // carried as stored
}

// SQLite looks up an unqualified table name in the temp schema first, so this temp table hides the
// real pages table and the reader's own query meets the NULL. The table goes away with the
// connection.
TEST_F(LibraryRows, PageContentRowFailsOnNullContent) {
  // Only a table without the NOT NULL of ours can hold it; read through the same select list.
  ASSERT_TRUE(conn->execute_batch(
      "CREATE TEMP TABLE pages (id TEXT, content TEXT, cover_image TEXT, cover_width TEXT, "
      "last_accessed_at TEXT); INSERT INTO temp.pages (id) VALUES ('n');"));
  auto page = query_page_content_row(*conn, "n");
  ASSERT_FALSE(page);
  // The index is the column's place in the select list, so moving content from the front of that
  // list changes this message. The other NULL columns of the row are not what the error reports.
  EXPECT_EQ(page.message(), "Invalid column type Null at index: 0, name: content");
}

// Four rows go in with falling dates and three come back in that same order. They cover a stored
// reference, NULL sizes, a negative width and the largest 32-bit width.
TEST_F(LibraryRows, ImageLibrary) {
  const std::string ref = "blob_ref:" + std::string(64, 'a');
  ASSERT_TRUE(conn->execute_batch(
      "INSERT INTO images (id, vault_path, filename, mime_type, data, width, height, size_bytes, "
      "created_at) VALUES "
      "('referenced', 'v', 'a.png', 'image/png', '" +
      ref +
      "', 10, 20, 300, '2024-01-05'),"
      "('missing', NULL, 'b.png', 'image/png', 'blob_ref:" +
      std::string(64, 'c') +
      "', NULL, NULL, NULL, '2024-01-04'),"
      "('negative', NULL, 'c.png', 'image/png', 'x', -1, 1, 1, '2024-01-03'),"
      "('inline', NULL, 'd.png', 'image/png', 'data:image/png;base64,BB', 4294967295, 0, 5, "
      "'2024-01-02')"));
  auto images = read_image_library(*conn);
  // A row that cannot be read is left out without failing the list, so one bad image does not hide
  // the others.
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0], (ImageRecord{"referenced", "v", "a.png", "image/png", ref, 10, 20, 300,
                                    "2024-01-05"}));  // the reference as stored
  EXPECT_EQ(images[1].id, "missing");
  // The test writes no blob for this reference, yet the row is still listed: the reader hands the
  // reference on without needing what it points to.
  EXPECT_EQ(images[1].data, "blob_ref:" + std::string(64, 'c'));
  EXPECT_EQ(images[1].width, std::nullopt);
  // NULL is treated differently by field: an unknown width stays nullopt, but an unknown size
  // becomes 0, and the JSON below shows the same split.
  EXPECT_EQ(images[1].size_bytes, 0u);
  EXPECT_EQ(images[2].id, "inline");  // the row with width -1 is left out
  // 4294967295 is the top of the unsigned 32-bit range and must survive whole. A width of -1
  // converted without a range check would wrap to this same number.
  EXPECT_EQ(images[2].width, 4294967295u);
  EXPECT_EQ(dump_json(to_json(images[1])),
            R"({"id":"missing","vaultPath":null,"filename":"b.png","mimeType":"image/png","data":")" +
                std::string("blob_ref:") + std::string(64, 'c') +
                R"(","width":null,"height":null,"sizeBytes":0,"createdAt":"2024-01-04"})");
}

// NULL is accepted in some columns and not in others: d1 has no word count and reads as 0, while
// d2 has no created_at and is dropped from the list.
TEST_F(LibraryRows, CustomDictionaries) {
  ASSERT_TRUE(conn->execute_batch(
      "INSERT INTO custom_dictionaries (id, vault_path, name, language, word_count, created_at, "
      "updated_at) VALUES "
      "('d1', NULL, 'Medical', 'en-GB', NULL, '2024-02-02', '2024-02-03'),"
      "('d2', 'v', 'Broken', NULL, 4, NULL, '2024-02-01'),"
      "('d3', 'v', 'Old', NULL, 7, '2024-01-01', '2024-01-02')"));
  auto dictionaries = read_custom_dictionaries(*conn);
  ASSERT_EQ(dictionaries.size(), 2u);
  EXPECT_EQ(dictionaries[0], (CustomDictionary{"d1", std::nullopt, "Medical", "en-GB", 0,
                                               "2024-02-02", "2024-02-03"}));
  // d3 moves up into the place of the dropped d2, so positions in the list do not match the
  // inserted rows.
  EXPECT_EQ(dictionaries[1].id, "d3");
  EXPECT_EQ(dump_json(to_json(dictionaries[1])),
            R"({"id":"d3","vaultPath":"v","name":"Old","language":null,"wordCount":7,"createdAt":"2024-01-01","updatedAt":"2024-01-02"})");
}

}  // namespace
}  // namespace kestry::db
