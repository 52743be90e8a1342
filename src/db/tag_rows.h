// Tags and their links to pages, tasks and events (`item_tags`).
//
// Names are unique without ASCII case (the column's NOCASE collation). Writers that run inside
// a transaction put each statement in a savepoint, so a failing one undoes only itself.
//
// Thread-safety: runs on the caller's connection; writers hold `workspace_write_lock`.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/row.h"

namespace kestry::db {

struct Tag {
  std::string id;
  std::string name;
  std::optional<std::string> color;
  std::optional<std::string> parent_id;
  std::optional<std::string> description;
  std::optional<std::string> created_at;
};

struct TagWithCount {
  Tag tag;
  int64_t item_count = 0;
};

inline constexpr const char* kEmptyTagNameMessage = "Tag name cannot be empty";

// White space trimmed, then every leading "#" removed; nothing left is kEmptyTagNameMessage.
Result<std::string> validate_tag_name(std::string_view name);

// Columns id, name, color, parent_id, description, created_at.
Tag read_tag_row(Row& row);

// Ordered by name without case; the first failing row fails the list.
DbResult<std::vector<TagWithCount>> list_tags_with_counts(const Connection& conn);
DbResult<std::vector<Tag>> list_item_tags(const Connection& conn, const std::string& item_id,
                                          const std::string& item_type);
// No row is "Query returned no rows".
DbResult<Tag> query_tag_by_id(const Connection& conn, const std::string& id);
DbResult<Tag> query_tag_by_name(const Connection& conn, const std::string& name);

DbStatus insert_tag(const Connection& conn, const Tag& tag);
// `sets` are (assignment, value) pairs such as ("name = ?", "Work"); nothing runs for none.
DbStatus update_tag_columns(const Connection& conn, const std::string& id,
                            const std::vector<std::pair<std::string, SqlValue>>& sets);
// The tag's links and its children's parent first, each of them allowed to fail; then the row.
DbStatus delete_tag_rows(const Connection& conn, const std::string& id);

// The item's links replaced by links to these ids (trimmed; blank ones skipped). The first
// failing insert ends the list with its error; what was done before it stays.
DbStatus replace_item_tags(const Connection& conn, const std::string& item_id,
                           const std::string& item_type, const std::vector<std::string>& tag_ids);
DbStatus add_item_tag_link(const Connection& conn, const std::string& item_id,
                           const std::string& item_type, const std::string& tag_id);
DbStatus remove_item_tag_link(const Connection& conn, const std::string& item_id,
                              const std::string& item_type, const std::string& tag_id);
// (item id, item type) of every link of the tag, by type and then id, in byte order.
DbResult<std::vector<std::pair<std::string, std::string>>> list_tagged_items(
    const Connection& conn, const std::string& tag_id);
// (task id, tag id) of every task link, in the database's order.
std::vector<std::pair<std::string, std::string>> list_task_tag_links(const Connection& conn);

}  // namespace kestry::db
