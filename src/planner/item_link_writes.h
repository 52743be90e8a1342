// The tag and page links that a task or event write asks for, shared by both kinds of item.
//
// Thread-safety: runs on the caller's thread, inside the caller's transaction.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "db/connection.h"
#include "db/item_link_rows.h"
#include "db/tag_rows.h"
#include "planner/write_unit.h"

namespace kestry::planner {

enum class ItemWrite { create, update };

// Writes, in this order: the item's tags, its page list (a create without one links its own
// page), the page added, the page removed, and on an update its own page. A failed link is
// accepted, as the commands have always done, unless SQLite ended the transaction with it:
// then nothing more is written outside it.
template <class Payload>
Status write_item_links(const db::Connection& conn, const std::string& id, const char* kind,
                        const Payload& p, ItemWrite write,
                        const std::optional<std::string>& own_page) {
  auto accept = [&](const db::DbStatus& link) { return accepting_failure(conn, link); };
  if (p.tags) {
    if (auto kept = accept(db::replace_item_tags(conn, id, kind, *p.tags)); !kept) return kept;
  }
  if (p.page_ids) {
    auto kept = accept(db::replace_item_page_links(conn, id, kind, *p.page_ids));
    if (!kept) return kept;
  } else if (write == ItemWrite::create && own_page) {
    if (auto kept = accept(db::add_item_page_link(conn, id, kind, *own_page)); !kept) return kept;
  }
  if (p.add_page_id) {
    auto kept = accept(db::add_item_page_link(conn, id, kind, *p.add_page_id));
    if (!kept) return kept;
  }
  if (p.remove_page_id) {
    auto kept = accept(db::remove_item_page_link(conn, id, kind, *p.remove_page_id));
    if (!kept) return kept;
  }
  if (write == ItemWrite::update && own_page) {
    if (auto kept = accept(db::add_item_page_link(conn, id, kind, *own_page)); !kept) return kept;
  }
  return {};
}

}  // namespace kestry::planner
