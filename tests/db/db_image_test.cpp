/*
 * Opening a database image from raw bytes, sealed or plain, is checked by what can then be read
 * from it. notes_image builds a sound image of 200 rows, and the cases cut, damage or seal those
 * bytes before handing them to open_db_image. count_notes folds the outcome into one optional, so
 * a table row states either the count or nullopt. Plain images are opened without a key, sealed
 * ones with the key that seal_database_image was given.
 */
#include "db/db_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/db_image_support.h"
#include "db/query.h"
#include "db/vault_image.h"

namespace kestry::db {
namespace {

using test::bytes_of;

const std::vector<std::uint8_t> kKey(32, 0x42);

std::string notes_image(bool wal = false) {
  return test::database_image(
      [](const Connection& conn) {
        // 200 bodies of 500 characters come to about 100 KB, so the image spans several pages and
        // both the cut at half and damaged_pages hit table data. A failed assertion here leaves
        // just the lambda; notes_image still returns its bytes.
        ASSERT_TRUE(conn.execute_batch(
            "CREATE TABLE notes (id TEXT, body TEXT);"
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 200)"
            " INSERT INTO notes SELECT 'n' || k, printf('%.500c', 'x') FROM n"));
      },
      wal);
}

// A refused open and a failed query both give nullopt, so a case does not tell at which of the two
// steps the image was turned down.
std::optional<std::string> count_notes(const std::optional<Connection>& conn) {
  if (!conn) return std::nullopt;
  auto count = query_row_first_text(*conn, "SELECT CAST(COUNT(*) AS TEXT) FROM notes", {});
  return count ? std::optional(*count) : std::nullopt;
}

TEST(OpenDbImage, OpensSoundPlainImagesOnly) {
  const std::string image = notes_image();
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> notes;
  } cases[] = {
      {"a plain image", image, "200"},
      {"an image written in WAL mode", notes_image(true), "200"},
      {"no bytes", "", std::nullopt},
      {"cut short while arriving", image.substr(0, image.size() / 2), std::nullopt},
      {"only the header arrived", image.substr(0, 100), std::nullopt},
      {"damaged pages", test::damaged_pages(image), std::nullopt},
      {"neither plain nor long enough to be sealed", "SQLite", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(count_notes(open_db_image(bytes_of(c.bytes), std::nullopt)), c.notes) << c.name;
  }
}

TEST(OpenDbImage, TheCopyIsPrivateAndQueryOnly) {
  const std::string image = notes_image();
  auto first = open_db_image(bytes_of(image), std::nullopt);
  auto second = open_db_image(bytes_of(image), std::nullopt);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->execute_batch("DELETE FROM notes"));
  EXPECT_EQ(count_notes(second), "200");
}

TEST(OpenDbImage, ViewsAndTriggersOfACopyAreRefused) {
  const std::string image = test::database_image([](const Connection& conn) {
    ASSERT_TRUE(conn.execute_batch(
        "CREATE TABLE notes (id TEXT); CREATE TABLE log (x TEXT);"
        "CREATE VIEW pages AS SELECT id, id AS title, id AS content FROM notes;"
        "CREATE TRIGGER t AFTER INSERT ON notes BEGIN INSERT INTO log VALUES ('ran'); END"));
  });
  auto copy = open_db_image(bytes_of(image), std::nullopt);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(query_row_first_text(*copy, "SELECT title FROM pages", {}));
  // Even a write the merge never makes would not run the copy's trigger.
  ASSERT_TRUE(copy->execute_batch("PRAGMA query_only = OFF; INSERT INTO notes VALUES ('a')"));
  // The trigger would have put 'ran' into log on the insert above, so finding no row shows that it
  // did not fire.
  EXPECT_FALSE(query_row_first_text(*copy, "SELECT x FROM log", {}));
}

TEST(OpenDbImage, SealedImagesOpenOnlyWithTheirKeyAndWhole) {
  const std::string sealed = *seal_database_image(kKey, notes_image(/*wal=*/true));
  std::string flipped = sealed;
  // One bit changes and the length stays the same, so the size alone cannot give the damage away.
  flipped[flipped.size() / 2] ^= 0x01;
  const std::vector<std::uint8_t> other_key(32, 0x43);
  struct Case {
    const char* name;
    std::string bytes;
    ImageKey key;
    std::optional<std::string> notes;
  } cases[] = {
      {"its key", sealed, kKey, "200"},
      {"no key", sealed, std::nullopt, std::nullopt},
      {"another key", sealed, other_key, std::nullopt},
      {"a flipped bit", flipped, kKey, std::nullopt},
      {"cut short", sealed.substr(0, sealed.size() - 1), kKey, std::nullopt},
      {"the nonce alone", sealed.substr(0, 12), kKey, std::nullopt},
      {"less than a nonce", sealed.substr(0, 11), kKey, std::nullopt},
      {"a frame with nothing sealed", *seal_database_image(kKey, ""), kKey, std::nullopt},
  };
  for (const Case& c : cases) {
    // The cuts at 12 and 11 bytes lie on either side of the nonce's length: the first leaves a
    // whole nonce with nothing after it, the second not even that.
    EXPECT_EQ(count_notes(open_db_image(bytes_of(c.bytes), c.key)), c.notes) << c.name;
  }
}

}  // namespace
}  // namespace kestry::db
