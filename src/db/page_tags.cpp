#include "db/page_tags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// With the name of each link's tag, in the order of the lookup index, a part at a time; a link
// whose tag is gone (written while foreign keys were off) comes with none, and goes.
constexpr const char* kStoredLinks =
    "SELECT item_tags.tag_id, tags.name\n"
    "  FROM item_tags LEFT JOIN tags ON tags.id = item_tags.tag_id\n"
    "  WHERE item_tags.item_id = ?1 AND item_tags.item_type = 'page'\n"
    "  ORDER BY item_tags.tag_id LIMIT ?2";
constexpr const char* kStoredLinksAfter =
    "SELECT item_tags.tag_id, tags.name\n"
    "  FROM item_tags LEFT JOIN tags ON tags.id = item_tags.tag_id\n"
    "  WHERE item_tags.item_id = ?1 AND item_tags.item_type = 'page' AND item_tags.tag_id > ?3\n"
    "  ORDER BY item_tags.tag_id LIMIT ?2";
constexpr const char* kDeleteAllLinks =
    "DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'";
constexpr const char* kDeleteSomeLinks =
    "DELETE FROM item_tags WHERE rowid IN (\n"
    "  SELECT rowid FROM item_tags WHERE item_id = ?1 AND item_type = 'page' LIMIT ?2)";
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

// The texts of [first, last) as a JSON array, written directly: the general JSON value would
// copy each of them once more. SQLite reads any byte in a JSON string but the quote, the
// backslash and controls.
template <class It>
std::string json_list(It first, It last) {
  std::size_t size = 2;
  for (It it = first; it != last; ++it) size += std::string_view(*it).size() + 3;
  std::string out;
  out.reserve(size);
  out += '[';
  for (It it = first; it != last; ++it) {
    if (it != first) out += ',';
    out += '"';
    for (const char c : std::string_view(*it)) {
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

// A page's names in text order beside the same names in byte order, sorted once per rebuild:
// the tag rows and the links are both written in that order, and the names are not copied for
// it.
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

  std::size_t size() const { return sorted.size(); }

  const std::vector<std::string>& in_text_order;
  std::vector<std::string_view> sorted;
  bool any_slash;
};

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

constexpr std::size_t kUnbounded = SIZE_MAX;

// A statement's LIMIT for a part of `rows` rows: no limit for an unbounded one.
int64_t limit_of(std::size_t rows) { return rows == kUnbounded ? -1 : static_cast<int64_t>(rows); }

}  // namespace

// Where the work goes, as one unbounded run does it:
// - no names: the page's links go;
// - the first name a tag already (a page saved again): the stored links are read, those whose
//   tag the text no longer names go, the tags of the names left are made, and those names are
//   linked, by id when every one of them was made just now, else by name;
// - else (a page of new tags) the tags are made first; when every name made one, the page's
//   links are replaced by links to their ids without a look-up; else the stored links are read
//   and the names left are linked by name.
struct PageTagRebuild::State {
  enum class Stage { start, create, read, drop, link, done };

  State(std::string page_id, std::vector<std::string> names)
      : page_id(std::move(page_id)), names(std::move(names)) {}

  std::string page_id;
  std::vector<std::string> names;  // in text order
  std::vector<std::string> rest;   // the names no stored link stays for, in text order
  std::optional<NameList> list;    // the names the tags are made for and linked
  Stage stage = Stage::start;
  std::size_t done_in_stage = 0;  // rows of the stage's list already handled

  bool new_page_of_tags = false;  // the tags were made before the links were read
  bool links_read = false;
  std::vector<std::string_view> creation;
  bool in_text_order = false;
  int64_t made = 0;
  bool make_failed = false;

  std::vector<bool> kept;  // per name: a stored link stays for it
  std::optional<TextPlaces> place_of;
  std::optional<std::string> read_after;  // the last stored link read
  std::size_t stored = 0;
  std::vector<std::string> stale;  // stored links to drop
  bool drop_all = false;

  bool link_by_id = false;
  std::vector<std::string> ids;

  void enter(Stage next) {
    stage = next;
    done_in_stage = 0;
  }

  void use_list(const std::vector<std::string>& of) {
    list.emplace(of);
    creation.clear();
    made = 0;
    make_failed = false;
  }

  bool every_name_made() const {
    return !make_failed && made == static_cast<int64_t>(list->size());
  }

  // One part of at most `rows` rows (an unbounded part when `rows` is kUnbounded); answers the
  // rows it took, at least one.
  std::size_t step(const Connection& conn, std::size_t rows) {
    switch (stage) {
      case Stage::start:
        return start(conn);
      case Stage::create:
        return create(conn, rows);
      case Stage::read:
        return read(conn, rows);
      case Stage::drop:
        return drop(conn, rows);
      case Stage::link:
        return link(conn, rows);
      case Stage::done:
        break;
    }
    return 1;
  }

  std::size_t start(const Connection& conn) {
    if (names.empty()) {
      drop_all = true;
      use_list(rest);
      enter(Stage::drop);
    } else if (query_row_exists(conn, kNameExists, {names.front()})) {
      enter(Stage::read);
    } else {
      new_page_of_tags = true;
      use_list(names);
      enter(Stage::create);
    }
    return 1;
  }

  std::size_t create(const Connection& conn, std::size_t rows) {
    if (done_in_stage == 0) {
      // With one id for each name no row depends on another, so any order makes the same rows;
      // of names that make one id, the first in the text takes it.
      in_text_order = !list->ids_are_distinct();
      creation = in_text_order ? std::vector<std::string_view>(list->in_text_order.begin(),
                                                               list->in_text_order.end())
                               : list->sorted;
    }
    const std::size_t n = std::min(rows, creation.size() - done_in_stage);
    const auto first = creation.begin() + static_cast<std::ptrdiff_t>(done_in_stage);
    if (n > 0) {
      auto made_now = conn.execute(in_text_order ? kCreateMissingInTextOrder : kCreateMissing,
                                   {json_list(first, first + static_cast<std::ptrdiff_t>(n))});
      if (made_now) {
        made += *made_now;
      } else {
        make_failed = true;
      }
    }
    done_in_stage += n;
    if (done_in_stage < creation.size()) return std::max<std::size_t>(n, 1);
    creation = {};
    if (!links_read && every_name_made()) {
      // No tag made now can have been linked before.
      drop_all = true;
      link_by_id = true;
      enter(Stage::drop);
    } else if (!links_read) {
      enter(Stage::read);
    } else {
      link_by_id = every_name_made();
      enter(Stage::link);
    }
    return std::max<std::size_t>(n, 1);
  }

  std::size_t read(const Connection& conn, std::size_t rows) {
    if (done_in_stage == 0) {
      place_of.emplace(names);
      place_of->add_all_distinct();
      kept.assign(names.size(), false);
    }
    std::size_t got = 0;
    const bool whole = read_part(conn, rows, got);
    done_in_stage += got;
    if (!whole) return std::max<std::size_t>(got, 1);
    links_read = true;
    place_of.reset();
    read_after.reset();
    if (!drop_all) drop_all = !stale.empty() && stale.size() == stored;
    if (drop_all) stale = {};
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!kept[i]) rest.push_back(names[i]);
    }
    kept = {};
    use_list(rest);
    enter(Stage::drop);
    return std::max<std::size_t>(got, 1);
  }

  // Reads up to `rows` stored links after the last one read, sorting them into kept and stale;
  // true once every link is read (or the read failed, after which every link goes and every
  // name is linked anew).
  bool read_part(const Connection& conn, std::size_t rows, std::size_t& got) {
    const auto give_up = [&] {
      drop_all = true;
      kept.assign(names.size(), false);
      return true;
    };
    auto stmt = conn.prepare(read_after ? kStoredLinksAfter : kStoredLinks);
    if (!stmt) return give_up();
    Params params{page_id, limit_of(rows)};
    if (read_after) params.push_back(*read_after);
    if (auto bound = stmt->bind(params); !bound) return give_up();
    std::string folded;
    for (;;) {
      auto has_row = stmt->step();
      if (!has_row) return give_up();
      if (!*has_row) break;
      Row row = stmt->row();
      std::string tag_id = row.text(0);
      const std::optional<std::string> name = row.optional_text(1);
      if (row.failed()) return give_up();
      ++got;
      ++stored;
      read_after = tag_id;
      // Tag names are unique without ASCII case, so each name matches at most one stored link.
      if (name) {
        if (auto found = place_of->find(folded_as_nocase(*name, folded))) {
          kept[*found] = true;
          continue;
        }
      }
      stale.push_back(std::move(tag_id));
    }
    return rows == kUnbounded || got < rows;
  }

  std::size_t drop(const Connection& conn, std::size_t rows) {
    std::size_t n = 0;
    bool finished = true;
    if (drop_all && rows == kUnbounded) {
      (void)conn.execute(kDeleteAllLinks, {page_id});
    } else if (drop_all) {
      auto dropped = conn.execute(kDeleteSomeLinks, {page_id, limit_of(rows)});
      n = rows;
      finished = !dropped || *dropped < static_cast<int64_t>(rows);
    } else if (!stale.empty()) {
      n = std::min(rows, stale.size() - done_in_stage);
      const auto first = stale.begin() + static_cast<std::ptrdiff_t>(done_in_stage);
      (void)conn.execute(kDeleteLinks,
                         {json_list(first, first + static_cast<std::ptrdiff_t>(n)), page_id});
      done_in_stage += n;
      finished = done_in_stage == stale.size();
    }
    if (!finished) return std::max<std::size_t>(n, 1);
    drop_all = false;
    stale = {};
    if (list->size() == 0) {
      enter(Stage::done);
    } else if (links_read && !new_page_of_tags) {
      enter(Stage::create);
    } else {
      enter(Stage::link);
    }
    return std::max<std::size_t>(n, 1);
  }

  std::size_t link(const Connection& conn, std::size_t rows) {
    if (done_in_stage == 0 && link_by_id) ids = list->sorted_ids();
    const std::size_t size = list->size();
    const std::size_t n = std::min(rows, size - done_in_stage);
    const auto at = static_cast<std::ptrdiff_t>(done_in_stage);
    if (n > 0 && link_by_id) {
      (void)conn.execute(
          kLinkIds, {json_list(ids.begin() + at, ids.begin() + at + static_cast<std::ptrdiff_t>(n)),
                     page_id});
    } else if (n > 0) {
      (void)conn.execute(kLinkNames,
                         {json_list(list->sorted.begin() + at,
                                    list->sorted.begin() + at + static_cast<std::ptrdiff_t>(n)),
                          page_id});
    }
    done_in_stage += n;
    if (done_in_stage == size) enter(Stage::done);
    return std::max<std::size_t>(n, 1);
  }
};

PageTagRebuild::PageTagRebuild(std::string page_id, std::vector<std::string> names)
    : state_(std::make_unique<State>(std::move(page_id), std::move(names))) {}
PageTagRebuild::~PageTagRebuild() = default;
PageTagRebuild::PageTagRebuild(PageTagRebuild&&) noexcept = default;
PageTagRebuild& PageTagRebuild::operator=(PageTagRebuild&&) noexcept = default;

bool PageTagRebuild::run(const Connection& conn, std::size_t rows) {
  for (std::size_t left = rows; state_->stage != State::Stage::done && left > 0;) {
    const std::size_t took = state_->step(conn, left);
    left = rows == kUnbounded ? kUnbounded : left - std::min(took, left);
  }
  return state_->stage == State::Stage::done;
}

const std::string& PageTagRebuild::page_id() const { return state_->page_id; }

void sync_page_tag_names(const Connection& conn, const std::string& page_id,
                         std::vector<std::string> names) {
  PageTagRebuild rebuild(page_id, std::move(names));
  (void)rebuild.run(conn, kUnbounded);
}

void sync_page_tags(const Connection& conn, const std::string& page_id, std::string_view content) {
  sync_page_tag_names(conn, page_id, format::find_page_tag_names(content));
}

}  // namespace kestry::db
