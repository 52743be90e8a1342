/*
 * Stores tags and their links to items, where a link is a tag id with an item id and item type.
 * Tag reads go through read_tag_row, so each of their SELECTs must list the same six columns in
 * the same order. Most lists are strict and answer an error, while the task link list skips
 * failing rows and has no error to return. Deleting a tag and replacing an item's tags take
 * several statements and stop at the first that fails.
 */
#include "db/tag_rows.h"

#include "common/unicode.h"
#include "db/query.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

constexpr const char* kTagColumns =
    "SELECT id, name, color, parent_id, description, created_at FROM tags";
constexpr const char* kInsertLink =
    "INSERT OR IGNORE INTO item_tags (tag_id, item_id, item_type) VALUES (?1, ?2, ?3)";

}  // namespace

// Trims first, so that leading hashes are found behind white space: "  ##work " gives "work". A
// hash further in stays, as in "c#", and a name of hashes alone is refused as empty.
Result<std::string> validate_tag_name(std::string_view name) {
  std::string_view rest = trim_unicode_view(name);
  while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
  if (rest.empty()) return fail(kEmptyTagNameMessage);
  return std::string(rest);
}

Tag read_tag_row(Row& row) {
  Tag t;
  t.id = row.text(0);
  t.name = row.text(1);
  t.color = row.optional_text(2);
  t.parent_id = row.optional_text(3);
  t.description = row.optional_text(4);
  t.created_at = row.optional_text(5);
  return t;
}

DbResult<std::vector<TagWithCount>> list_tags_with_counts(const Connection& conn) {
  // The LEFT JOIN keeps tags without links. COUNT(it.item_id) skips the NULL such a tag gets and
  // gives 0, where COUNT(*) would give 1.
  return query_list_strict(
      conn,
      "SELECT t.id, t.name, t.color, t.parent_id, t.description, t.created_at, "
      "COUNT(it.item_id) as item_count FROM tags t LEFT JOIN item_tags it ON t.id = it.tag_id "
      "GROUP BY t.id ORDER BY t.name COLLATE NOCASE ASC",
      {}, [](Row& row) {
        TagWithCount t;
        t.tag = read_tag_row(row);
        // Index 6 is the count, straight after the six columns read_tag_row takes.
        t.item_count = row.integer(6);
        return t;
      });
}

// Both id and type are matched, so items of different types may share an id without sharing tags.
DbResult<std::vector<Tag>> list_item_tags(const Connection& conn, const std::string& item_id,
                                          const std::string& item_type) {
  return query_list_strict(
      conn,
      "SELECT t.id, t.name, t.color, t.parent_id, t.description, t.created_at FROM tags t "
      "INNER JOIN item_tags it ON t.id = it.tag_id WHERE it.item_id = ?1 AND it.item_type = ?2 "
      "ORDER BY t.name COLLATE NOCASE ASC",
      {item_id, item_type}, read_tag_row);
}

DbResult<Tag> query_tag_by_id(const Connection& conn, const std::string& id) {
  return query_row(conn, std::string(kTagColumns) + " WHERE id = ?1", {id}, read_tag_row);
}

// NOCASE folds only ASCII letters: "Work" finds "work", but "É" does not find "é".
DbResult<Tag> query_tag_by_name(const Connection& conn, const std::string& name) {
  return query_row(conn, std::string(kTagColumns) + " WHERE name = ?1 COLLATE NOCASE", {name},
                   read_tag_row);
}

// t.created_at is ignored; the database stamps the row itself.
DbStatus insert_tag(const Connection& conn, const Tag& t) {
  return status_of(conn.execute(
      "INSERT INTO tags (id, name, color, parent_id, description, created_at) VALUES (?1, ?2, "
      "?3, ?4, ?5, CURRENT_TIMESTAMP)",
      {t.id, t.name, t.color, t.parent_id, t.description}));
}

DbStatus update_tag_columns(const Connection& conn, const std::string& id,
                            const std::vector<std::pair<std::string, SqlValue>>& sets) {
  if (sets.empty()) return {};
  std::string sql = "UPDATE tags SET ";
  Params params;
  for (size_t i = 0; i < sets.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += sets[i].first;
    // Unlike the subtask form, the first of each pair is a whole assignment, and its value is
    // bound only if it ends in "?". "name = ?" with "color = NULL" gives "SET name = ?, color =
    // NULL WHERE id = ?" and two values, the name and the id. The fragments become SQL text, so
    // they must not come from input.
    if (sets[i].first.ends_with("?")) params.push_back(sets[i].second);
  }
  sql += " WHERE id = ?";
  params.push_back(id);
  return status_of(conn.execute(sql, params));
}

// Links go first, then child tags lose their parent and stay as top-level tags, and the tag itself
// goes last. A failure in either earlier step returns before the tag is deleted.
DbStatus delete_tag_rows(const Connection& conn, const std::string& id) {
  if (auto kept = execute_undoing_failure(conn, "DELETE FROM item_tags WHERE tag_id = ?1", {id});
      !kept)
    return kept;
  if (auto kept = execute_undoing_failure(
          conn, "UPDATE tags SET parent_id = NULL WHERE parent_id = ?1", {id});
      !kept)
    return kept;
  return status_of(conn.execute("DELETE FROM tags WHERE id = ?1", {id}));
}

// An empty list, or one of blank ids only, leaves the item without tags, because the old links are
// cleared before any id is looked at.
DbStatus replace_item_tags(const Connection& conn, const std::string& item_id,
                           const std::string& item_type, const std::vector<std::string>& tag_ids) {
  if (auto cleared =
          execute_on_its_own(conn, "DELETE FROM item_tags WHERE item_id = ?1 AND item_type = ?2",
                             {item_id, item_type});
      !cleared)
    return cleared;
  for (const std::string& given : tag_ids) {
    const std::string tag_id = trim_unicode(given);
    if (tag_id.empty()) continue;
    if (auto linked = execute_on_its_own(conn, kInsertLink, {tag_id, item_id, item_type}); !linked)
      return linked;
  }
  return {};
}

// OR IGNORE makes adding an existing link succeed, so the answer does not tell whether the link is
// new.
DbStatus add_item_tag_link(const Connection& conn, const std::string& item_id,
                           const std::string& item_type, const std::string& tag_id) {
  return status_of(conn.execute(kInsertLink, {tag_id, item_id, item_type}));
}

DbStatus remove_item_tag_link(const Connection& conn, const std::string& item_id,
                              const std::string& item_type, const std::string& tag_id) {
  return status_of(
      conn.execute("DELETE FROM item_tags WHERE tag_id = ?1 AND item_id = ?2 AND item_type = ?3",
                   {tag_id, item_id, item_type}));
}

DbResult<std::vector<std::pair<std::string, std::string>>> list_tagged_items(
    const Connection& conn, const std::string& tag_id) {
  return query_list_strict(conn,
                           "SELECT item_id, item_type FROM item_tags WHERE tag_id = ?1 ORDER BY "
                           "item_type ASC, item_id ASC",
                           {tag_id}, map_text_pair_row);
}

// The pairs are item id first, then tag id. Without an ORDER BY their order is not defined.
std::vector<std::pair<std::string, std::string>> list_task_tag_links(const Connection& conn) {
  return query_list_skipping(conn, "SELECT item_id, tag_id FROM item_tags WHERE item_type = 'task'",
                             {}, map_text_pair_row);
}

}  // namespace kestry::db
