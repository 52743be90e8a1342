/*
 * Stores and removes image rows and spell-check dictionaries through SQL on the caller's
 * connection, and reads back what the database filled in, such as the times set by
 * CURRENT_TIMESTAMP. An image takes a single statement, while a dictionary spans two tables, so
 * its insert and delete each open their own transaction and commit last. Any earlier return leaves
 * that transaction uncommitted.
 */
#include "db/library_writes.h"

#include "db/query.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

// Widens to the signed 64-bit type for binding, so 4294967295 stays positive; an absent value
// stays absent instead of becoming 0.
std::optional<int64_t> wide(const std::optional<uint32_t>& value) {
  if (!value) return std::nullopt;
  return static_cast<int64_t>(*value);
}

}  // namespace

DbStatus insert_image_row(const Connection& conn, const NewImageRow& image) {
  auto inserted = conn.execute(
      "INSERT INTO images (id, vault_path, filename, mime_type, data, width, height, size_bytes, "
      "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP)",
      {image.id, image.vault_path, image.filename, image.mime_type, image.data, wide(image.width),
       wide(image.height), image.size_bytes});
  if (!inserted) return inserted.error();
  return {};
}

DbResult<std::string> read_image_created_at(const Connection& conn, const std::string& id) {
  return query_row_first_text(conn, "SELECT created_at FROM images WHERE id = ?", {id});
}

DbResult<bool> delete_image_row(const Connection& conn, const std::string& id) {
  auto deleted = conn.execute("DELETE FROM images WHERE id = ?", {id});
  if (!deleted) return deleted.error();
  // An unknown id is no error: the statement succeeds with 0 rows and the answer is false.
  return *deleted > 0;
}

DbStatus insert_dictionary(const Connection& conn, const NewDictionary& d) {
  auto tx = Transaction::begin(conn, TransactionMode::immediate);
  if (!tx) return tx.error();
  // The count comes from the list, not from the rows stored below, so it matches them only while
  // the words are distinct.
  auto inserted = conn.execute(
      "INSERT INTO custom_dictionaries (id, vault_path, name, language, word_count, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)",
      {d.id, d.vault_path, d.name, d.language, static_cast<int64_t>(d.words.size())});
  if (!inserted) return inserted.error();
  auto stmt =
      conn.prepare("INSERT OR IGNORE INTO dictionary_words (dictionary_id, word) VALUES (?, ?)");
  if (!stmt) return stmt.error();
  for (const std::string& word : d.words) {
    if (auto bound = stmt->bind({d.id, word}); !bound) return bound.error();
    auto done = stmt->step();
    // The step's result is already held in `done`, so the statement can be reset before the check;
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    stmt->reset();
    if (!done) return done.error();
  }
  return tx->commit();
}

DbResult<std::pair<std::string, std::string>> read_dictionary_times(const Connection& conn,
                                                                    const std::string& id) {
  return query_row_text_pair(
      conn, "SELECT created_at, updated_at FROM custom_dictionaries WHERE id = ?", {id});
}

DbResult<bool> delete_dictionary(const Connection& conn, const std::string& id) {
  auto tx = Transaction::begin(conn, TransactionMode::immediate);
  if (!tx) return tx.error();
  if (auto words = conn.execute("DELETE FROM dictionary_words WHERE dictionary_id = ?", {id});
      !words) {
    return words.error();
  }
  // This count alone decides the answer: words stored under an id without a dictionary row are
  // still removed, yet the result is false.
  auto deleted = conn.execute("DELETE FROM custom_dictionaries WHERE id = ?", {id});
  if (!deleted) return deleted.error();
  if (auto made = tx->commit(); !made) return made.error();
  return *deleted > 0;
}

std::vector<std::string> read_dictionary_words(const Connection& conn,
                                               const std::optional<std::string>& dictionary_id) {
  if (dictionary_id) {
    return query_text_list(
        conn, "SELECT word FROM dictionary_words WHERE dictionary_id = ? ORDER BY word ASC",
        {*dictionary_id});
  }
  // Two dictionaries may hold the same word, hence DISTINCT.
  return query_text_list(conn, "SELECT DISTINCT word FROM dictionary_words ORDER BY word ASC", {});
}

}  // namespace kestry::db
