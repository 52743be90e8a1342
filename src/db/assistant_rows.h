// The rows the assistant builds its workspace context from: tag and page links of items, open
// tasks, events, the tag list, page titles and contents, full-text and recent page ids, the
// pages of a manual scope, and the dated tasks of the deadline list.
//
// Every reader skips rows it cannot read and gives an empty list (or nothing) when its
// statement cannot be prepared or run; the assistant's context is made of what remains.
//
// Thread-safety: runs on the caller's connection; readers only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"

namespace kestry::db {

struct ItemLinkRow {
  std::string item_id;
  std::string value;  // a tag name or a page id
};

// (item id, tag name) of every tag link of items of `item_type`.
std::vector<ItemLinkRow> list_item_tag_name_rows(const Connection& conn,
                                                 const std::string& item_type);
// (item id, page id) of every page link of items of `item_type`.
std::vector<ItemLinkRow> list_item_page_link_rows(const Connection& conn,
                                                  const std::string& item_type);

struct OpenTaskRow {
  std::string id;
  std::string title;
  std::string status;
  std::optional<std::string> priority;
  std::optional<std::string> due_date;
  std::optional<std::string> deadline;
  std::optional<std::string> page_id;
};
// Tasks whose lower-cased status is neither "done" nor "completed".
std::vector<OpenTaskRow> list_open_task_rows(const Connection& conn);

struct EventRow {
  std::string id;
  std::string title;
  std::optional<std::string> date;
  std::string start_time;
  std::string end_time;
  bool is_all_day = false;  // NULL reads as false
  std::optional<std::string> page_id;
};
std::vector<EventRow> list_event_rows(const Connection& conn);

// (name, parent's name) of the first 30 tags by name.
std::vector<std::pair<std::string, std::optional<std::string>>> list_tag_list_rows(
    const Connection& conn);

// The page stored as `id` or as `id` + ".md".
std::optional<std::string> query_page_title_either_id(const Connection& conn,
                                                      const std::string& id);
std::optional<std::pair<std::string, std::string>> query_page_title_content_either_id(
    const Connection& conn, const std::string& id);

// Up to 8 ids of `pages_fts MATCH expression`, best first.
std::vector<std::string> list_fts_page_ids(const Connection& conn, const std::string& expression);
// The 12 most recently updated pages with content.
std::vector<std::string> list_recent_page_ids(const Connection& conn);
// The page `id`, the pages below it by path (exact prefix `id` + "/", no wildcards, case kept)
// and its direct children.
std::vector<std::string> list_manual_scope_page_ids(const Connection& conn, const std::string& id);

struct DatedTaskRow {
  std::string id;
  std::string title;
  std::string status;
  std::string due_date;
  std::optional<std::string> page_id;
  std::optional<std::string> page_title;
};
// Tasks with a non-empty due date, with their page's title, in table order until `count` of
// them have passed `keep`. `keep` sees the row before its page's title is read, so a title is
// read only for a row kept; a row whose title cannot be read is left out, as a joined row
// would be.
std::vector<DatedTaskRow> list_dated_task_rows(const Connection& conn,
                                               const std::function<bool(const DatedTaskRow&)>& keep,
                                               std::size_t count);

}  // namespace kestry::db
