/*
 * Edits and lists the page links of one item. The three writers differ only in the row call they
 * pass as a lambda to a shared helper, which finds the workspace, tests the item type and runs the
 * call in one transaction. The reader goes around that helper: it opens the database itself and
 * passes the item type on untested.
 */
#include "planner/link_commands.h"

#include "db/item_link_rows.h"
#include "planner/planner_workspace.h"
#include "planner/write_unit.h"

namespace kestry::planner {
namespace {

// The workspace and the item type tested, then `write` in the command's transaction.
template <class F>
Status write_links(const std::string& item_type, F&& write) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  // Tested before the transaction is asked for, so a wrong type never reaches the row calls. The
  // match is exact: "Task" is refused.
  if (item_type != "task" && item_type != "event")
    return fail("Invalid item_type '" + item_type + "'. Must be 'task' or 'event'");
  // The null JSON only fills the result type. These commands return a bare status, so the value is
  // dropped once the transaction has succeeded.
  auto done = write_in_transaction(*root, [&](const db::Connection& conn) -> Result<Json> {
    if (auto written = write(conn); !written) return fail(written.message());
    return Json(nullptr);
  });
  if (!done) return done.error();
  return {};
}

}  // namespace

Status add_item_page(const std::string& item_id, const std::string& item_type,
                     const std::string& page_id) {
  return write_links(item_type, [&](const db::Connection& conn) {
    return db::add_item_page_link(conn, item_id, item_type, page_id);
  });
}

Status remove_item_page(const std::string& item_id, const std::string& item_type,
                        const std::string& page_id) {
  return write_links(item_type, [&](const db::Connection& conn) {
    return db::remove_item_page_link(conn, item_id, item_type, page_id);
  });
}

Status set_item_pages(const std::string& item_id, const std::string& item_type,
                      const std::vector<std::string>& page_ids) {
  return write_links(item_type, [&](const db::Connection& conn) {
    return db::replace_item_page_links(conn, item_id, item_type, page_ids);
  });
}

Result<Json> get_item_pages(const std::string& item_id, const std::string& item_type) {
  auto root = configured_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  return Json(db::list_item_page_ids(*conn, item_id, item_type));
}

}  // namespace kestry::planner
