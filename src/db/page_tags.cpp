#include "db/page_tags.h"

#include <string_view>
#include <unordered_set>

#include "common/json.h"
#include "db/query.h"
#include "format/page_tag_names.h"

namespace kestry::db {
namespace {

// Set-based over lists given once as JSON arrays, in their order: a page can carry hundreds of
// thousands of distinct tags, and one statement per tag made a large save take seconds.
//
// "OR IGNORE" skips, as one insert per name did, a name that exists in any letter case and a
// name whose id another tag holds ("a/b" beside "a_b"); the ids are those of
// `format::tag_id_for_name` ("tag_" and the name with "/" as "_").
constexpr const char* kCreateMissing =
    "INSERT OR IGNORE INTO tags (id, name, created_at)\n"
    "  SELECT 'tag_' || replace(value, '/', '_'), value, CURRENT_TIMESTAMP\n"
    "  FROM json_each(?1) ORDER BY key";

// A name's tag found through the id made from it, kept only when the name matches too: a tag
// of another name can hold that id ("a_b" for "a/b"), and one made by hand can have any id.
constexpr const char* kNamesFoundByTheirIds =
    "SELECT names.key\n"
    "  FROM json_each(?1) AS names\n"
    "  CROSS JOIN tags ON tags.id = 'tag_' || replace(names.value, '/', '_')\n"
    "  WHERE tags.name = names.value COLLATE NOCASE";
constexpr const char* kNameExists = "SELECT 1 FROM tags WHERE name = ?1 COLLATE NOCASE";

constexpr const char* kStoredLinks =
    "SELECT tag_id FROM item_tags WHERE item_id = ?1 AND item_type = 'page'";
constexpr const char* kDeleteAllLinks =
    "DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'";
constexpr const char* kDeleteLinks =
    "DELETE FROM item_tags\n"
    "  WHERE item_id = ?2 AND item_type = 'page' AND tag_id IN (SELECT value FROM json_each(?1))";
constexpr const char* kLinkIds =
    "INSERT OR IGNORE INTO item_tags (tag_id, item_id, item_type)\n"
    "  SELECT value, ?2, 'page' FROM json_each(?1) ORDER BY key";
// The name list drives the join, so each name costs one lookup in the name index.
constexpr const char* kLinkNames =
    "INSERT OR IGNORE INTO item_tags (tag_id, item_id, item_type)\n"
    "  SELECT tags.id, ?2, 'page'\n"
    "  FROM json_each(?1) AS names CROSS JOIN tags ON tags.name = names.value COLLATE NOCASE\n"
    "  ORDER BY names.key";

std::string json_list(const std::vector<std::string>& texts) { return dump_json(Json(texts)); }

std::vector<std::string> ids_made_from(const std::vector<std::string>& names) {
  std::vector<std::string> ids;
  ids.reserve(names.size());
  for (const std::string& name : names) ids.push_back(format::tag_id_for_name(name));
  return ids;
}

// Links `names` (in their order), which have no link yet; `created` says whether their missing
// tags were made already.
void link_new_names(const Connection& conn, const std::string& page_id,
                    const std::vector<std::string>& names, bool created) {
  if (names.empty()) return;
  const std::string list = json_list(names);
  if (!created) {
    auto made = conn.execute(kCreateMissing, {list});
    // Every name a tag made just now, under the id made from it: no lookup is needed.
    if (made && *made == static_cast<int64_t>(names.size())) {
      (void)conn.execute(kLinkIds, {json_list(ids_made_from(names)), page_id});
      return;
    }
  }
  (void)conn.execute(kLinkNames, {list, page_id});
}

// Only the links that differ are written, and tags are looked up through the ids made from
// their names: a large page saved again with its tags (the common case) costs two reads.
void write_changed_links(const Connection& conn, const std::string& page_id,
                         const std::vector<std::string>& names, bool created) {
  auto stored =
      query_list_strict(conn, kStoredLinks, {page_id}, [](Row& row) { return row.text(0); });
  if (!stored) {
    (void)conn.execute(kDeleteAllLinks, {page_id});
    link_new_names(conn, page_id, names, created);
    return;
  }
  std::unordered_set<std::string_view> stored_ids(stored->size());
  stored_ids.insert(stored->begin(), stored->end());
  const std::vector<std::string> made_ids = ids_made_from(names);
  std::vector<size_t> linked_by_id;
  std::vector<std::string> linked_names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!stored_ids.contains(made_ids[i])) continue;
    linked_by_id.push_back(i);
    linked_names.push_back(names[i]);
  }
  std::vector<bool> kept(names.size(), false);
  std::unordered_set<std::string_view> kept_ids;
  if (!linked_names.empty()) {
    const std::vector<int64_t> found =
        query_list_skipping(conn, kNamesFoundByTheirIds, {json_list(linked_names)},
                            [](Row& row) { return row.integer(0); });
    kept_ids.reserve(found.size());
    for (int64_t key : found) {
      if (key < 0 || static_cast<size_t>(key) >= linked_by_id.size()) continue;
      kept[linked_by_id[key]] = true;
      kept_ids.insert(made_ids[linked_by_id[key]]);
    }
  }
  std::vector<std::string> stale;
  for (const std::string& id : *stored) {
    if (!kept_ids.contains(id)) stale.push_back(id);
  }
  if (stale.size() == stored->size()) {
    if (!stale.empty()) (void)conn.execute(kDeleteAllLinks, {page_id});
  } else if (!stale.empty()) {
    (void)conn.execute(kDeleteLinks, {json_list(stale), page_id});
  }
  std::vector<std::string> rest;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!kept[i]) rest.push_back(names[i]);
  }
  link_new_names(conn, page_id, rest, created);
}

}  // namespace

void sync_page_tags(const Connection& conn, const std::string& page_id,
                    std::string_view content) {
  const std::vector<std::string> names = format::find_page_tag_names(content);
  if (names.empty()) {
    (void)conn.execute(kDeleteAllLinks, {page_id});
    return;
  }
  // The first name tells a page saved again (its tags exist) from a page of new tags, for which
  // the stored links need not be read: a tag made now cannot have been linked before.
  if (query_row_exists(conn, kNameExists, {names.front()})) {
    write_changed_links(conn, page_id, names, false);
    return;
  }
  const std::string list = json_list(names);
  auto created = conn.execute(kCreateMissing, {list});
  if (created && *created == static_cast<int64_t>(names.size())) {
    (void)conn.execute(kDeleteAllLinks, {page_id});
    (void)conn.execute(kLinkIds, {json_list(ids_made_from(names)), page_id});
    return;
  }
  write_changed_links(conn, page_id, names, true);
}

}  // namespace kestry::db
