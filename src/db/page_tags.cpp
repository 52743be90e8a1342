#include "db/page_tags.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/text_places.h"
#include "db/query.h"
#include "format/page_tag_names.h"

namespace kestry::db {
namespace {

// Set-based over lists given once as JSON arrays: a page can carry hundreds of thousands of
// distinct tags, and one statement per tag made a large save take seconds. Where the order of
// the rows changes nothing, the lists come sorted, so that each new row lands at the end of
// its indexes instead of somewhere in them (json_each yields an array in its order).
//
// "OR IGNORE" skips, as one insert per name did, a name that exists in any letter case and a
// name whose id another tag holds ("a/b" beside "a_b"); the ids are those of
// `format::tag_id_for_name` ("tag_" and the name with "/" as "_").
constexpr const char* kCreateMissing =
    "INSERT OR IGNORE INTO tags (id, name, created_at)\n"
    "  SELECT 'tag_' || replace(value, '/', '_'), value, CURRENT_TIMESTAMP\n"
    "  FROM json_each(?1)";
// For names of the text that make one id, the first of them takes it.
constexpr const char* kCreateMissingInTextOrder =
    "INSERT OR IGNORE INTO tags (id, name, created_at)\n"
    "  SELECT 'tag_' || replace(value, '/', '_'), value, CURRENT_TIMESTAMP\n"
    "  FROM json_each(?1) ORDER BY key";

constexpr const char* kNameExists = "SELECT 1 FROM tags WHERE name = ?1 COLLATE NOCASE";

// With the name of each link's tag; a link whose tag is gone (written while foreign keys were
// off) comes with none, and goes.
constexpr const char* kStoredLinks =
    "SELECT item_tags.tag_id, tags.name\n"
    "  FROM item_tags LEFT JOIN tags ON tags.id = item_tags.tag_id\n"
    "  WHERE item_tags.item_id = ?1 AND item_tags.item_type = 'page'";
constexpr const char* kDeleteAllLinks =
    "DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'";
constexpr const char* kDeleteLinks =
    "DELETE FROM item_tags\n"
    "  WHERE item_id = ?2 AND item_type = 'page' AND tag_id IN (SELECT value FROM json_each(?1))";
constexpr const char* kLinkIds =
    "INSERT OR IGNORE INTO item_tags (tag_id, item_id, item_type)\n"
    "  SELECT value, ?2, 'page' FROM json_each(?1)";
// The name list drives the join, so each name costs one lookup in the name index.
constexpr const char* kLinkNames =
    "INSERT OR IGNORE INTO item_tags (tag_id, item_id, item_type)\n"
    "  SELECT tags.id, ?2, 'page'\n"
    "  FROM json_each(?1) AS names CROSS JOIN tags ON tags.name = names.value COLLATE NOCASE";

// The texts as a JSON array, written directly: the general JSON value would copy each of them
// once more. SQLite reads any byte in a JSON string but the quote, the backslash and controls.
template <class Texts>
std::string json_list(const Texts& texts) {
  std::size_t size = 2;
  for (std::string_view text : texts) size += text.size() + 3;
  std::string out;
  out.reserve(size);
  out += '[';
  for (std::string_view text : texts) {
    if (out.size() > 1) out += ',';
    out += '"';
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (byte < 0x20) {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      } else {
        out += c;
      }
    }
    out += '"';
  }
  out += ']';
  return out;
}

bool has_slash(std::string_view name) { return name.find('/') != std::string_view::npos; }

// A page's names in text order beside the same names in byte order, sorted once per save: the
// tag rows and the links are both written in that order, and the names are not copied for it.
struct NameList {
  explicit NameList(const std::vector<std::string>& names)
      : in_text_order(names),
        sorted(names.begin(), names.end()),
        any_slash(std::any_of(names.begin(), names.end(), has_slash)) {
    std::sort(sorted.begin(), sorted.end());
  }

  // Without a "/" the ids ("tag_" and the name) sort as their names do.
  std::vector<std::string> sorted_ids() const {
    std::vector<std::string> ids;
    ids.reserve(sorted.size());
    for (std::string_view name : sorted) ids.push_back(format::tag_id_for_name(name));
    if (any_slash) std::sort(ids.begin(), ids.end());
    return ids;
  }

  // Only a "/" makes the id of another name ("a/b" and "a_b" both make "tag_a_b").
  bool ids_are_distinct() const {
    if (!any_slash) return true;
    const std::vector<std::string> ids = sorted_ids();
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
  }

  const std::vector<std::string>& in_text_order;
  std::vector<std::string_view> sorted;
  bool any_slash;
};

// Creates the tags of `names` that do not exist yet (names come distinct); answers how many it
// made. With one id for each name no row depends on another, so any order makes the same rows.
DbResult<int64_t> create_missing(const Connection& conn, const NameList& names) {
  if (names.ids_are_distinct()) return conn.execute(kCreateMissing, {json_list(names.sorted)});
  return conn.execute(kCreateMissingInTextOrder, {json_list(names.in_text_order)});
}

// Links `names`, which have no link yet; `created` says whether their missing tags were made
// already.
void link_new_names(const Connection& conn, const std::string& page_id, const NameList& names,
                    bool created) {
  if (names.sorted.empty()) return;
  if (!created) {
    auto made = create_missing(conn, names);
    // Every name a tag made just now, under the id made from it: no lookup is needed.
    if (made && *made == static_cast<int64_t>(names.sorted.size())) {
      (void)conn.execute(kLinkIds, {json_list(names.sorted_ids()), page_id});
      return;
    }
  }
  (void)conn.execute(kLinkNames, {json_list(names.sorted), page_id});
}

// The form in which SQLite's NOCASE compares names: ASCII letters folded, nothing else. Names
// found in text are lower-cased already, and so are most stored names: those are not copied.
std::string_view folded_as_nocase(std::string_view name, std::string& folded) {
  if (std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    return name;
  folded.assign(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The page's stored links, sorted out while they are read (a large page has hundreds of
// thousands): `kept` marks each name a link stays for; the others are stale.
struct StoredLinks {
  std::size_t count = 0;
  std::vector<std::string> stale;
};

DbResult<StoredLinks> read_stored_links(const Connection& conn, const std::string& page_id,
                                        const TextPlaces& place_of, std::vector<bool>& kept) {
  auto stmt = conn.prepare(kStoredLinks);
  if (!stmt) return stmt.error();
  if (auto bound = stmt->bind({page_id}); !bound) return bound.error();
  StoredLinks links;
  std::string folded;
  for (;;) {
    auto has_row = stmt->step();
    if (!has_row) return has_row.error();
    if (!*has_row) break;
    Row row = stmt->row();
    std::string tag_id = row.text(0);
    const std::optional<std::string> name = row.optional_text(1);
    if (row.failed()) return row.error();
    ++links.count;
    // Tag names are unique without ASCII case, so each name matches at most one stored link.
    if (name) {
      if (auto found = place_of.find(folded_as_nocase(*name, folded))) {
        kept[*found] = true;
        continue;
      }
    }
    links.stale.push_back(std::move(tag_id));
  }
  return links;
}

// Only the links that differ are written: a large page saved again with its tags (the common
// case) costs one read of its links.
void write_changed_links(const Connection& conn, const std::string& page_id,
                         const std::vector<std::string>& names, bool created) {
  TextPlaces place_of(names);
  place_of.add_all_distinct();
  std::vector<bool> kept(names.size(), false);
  auto stored = read_stored_links(conn, page_id, place_of, kept);
  if (!stored) {
    (void)conn.execute(kDeleteAllLinks, {page_id});
    link_new_names(conn, page_id, NameList(names), created);
    return;
  }
  if (stored->stale.size() == stored->count) {
    if (!stored->stale.empty()) (void)conn.execute(kDeleteAllLinks, {page_id});
  } else if (!stored->stale.empty()) {
    (void)conn.execute(kDeleteLinks, {json_list(stored->stale), page_id});
  }
  std::vector<std::string> rest;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!kept[i]) rest.push_back(names[i]);
  }
  link_new_names(conn, page_id, NameList(rest), created);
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
  const NameList list(names);
  auto created = create_missing(conn, list);
  if (created && *created == static_cast<int64_t>(names.size())) {
    (void)conn.execute(kDeleteAllLinks, {page_id});
    (void)conn.execute(kLinkIds, {json_list(list.sorted_ids()), page_id});
    return;
  }
  write_changed_links(conn, page_id, names, true);
}

}  // namespace kestry::db
