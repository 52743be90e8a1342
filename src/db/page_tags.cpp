#include "db/page_tags.h"

#include "common/json.h"
#include "format/page_tag_names.h"

namespace kestry::db {
namespace {

// Set-based over the name list given once as a JSON array, in its order: a page can carry
// hundreds of thousands of distinct tags, and one statement per tag made a large save take
// seconds. "OR IGNORE" skips, as one insert per name did, a name that exists in any letter
// case and a name whose id another tag holds ("a/b" beside "a_b"); the ids are those of
// `format::tag_id_for_name` ("tag_" and the name with "/" as "_").
constexpr const char* kCreateMissing =
    "INSERT OR IGNORE INTO tags (id, name, created_at)\n"
    "  SELECT 'tag_' || replace(value, '/', '_'), value, CURRENT_TIMESTAMP\n"
    "  FROM json_each(?1) ORDER BY key";

// The name list drives the join, so each name costs one lookup in the name index.
constexpr const char* kLinkAll =
    "INSERT OR IGNORE INTO item_tags (tag_id, item_id, item_type)\n"
    "  SELECT tags.id, ?2, 'page'\n"
    "  FROM json_each(?1) AS names CROSS JOIN tags ON tags.name = names.value COLLATE NOCASE\n"
    "  ORDER BY names.key";

}  // namespace

void sync_page_tags(const Connection& conn, const std::string& page_id,
                    std::string_view content) {
  const std::vector<std::string> names = format::find_page_tag_names(content);
  const std::string list = names.empty() ? std::string() : dump_json(Json(names));
  if (!names.empty()) (void)conn.execute(kCreateMissing, {list});
  (void)conn.execute("DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'",
                     {page_id});
  if (!names.empty()) (void)conn.execute(kLinkAll, {list, page_id});
}

}  // namespace kestry::db
