/*
 * Tells whether ids name existing pages, for one id or for a list. Each id is trimmed, checked and
 * followed through renames before the rows and then the disk are asked. Neither function takes the
 * write lock or creates a row for a page found only as a file.
 */
#include "workspace/pages/page_commands.h"

#include <algorithm>

#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/page_rows.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_file.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {
namespace {

// The page exists as a row or as a file.
bool page_exists(const db::Connection& conn, const std::string& root, const std::string& id) {
  if (db::page_row_exists(conn, id)) return true;
  return find_page_file(root, id).has_value();
}

}  // namespace

Result<Json> check_page_exists(const std::string& relative_path) {
  const auto root = usable_page_workspace();
  if (!root) return Json(false);
  // An id the page check refuses names no page.
  auto id = checked_page_id(*root, db::trim_page_path(relative_path));
  if (!id) return Json(false);
  auto conn = db::open_workspace_db(root);
  // An error and not false, so that the caller does not take an existing page for a missing one.
  if (!conn) return fail(conn.message());
  return Json(page_exists(*conn, *root, db::resolve_renamed_path(*conn, *id)));
}

Result<Json> verify_recent_pages(const std::vector<std::string>& page_ids) {
  const auto root = usable_page_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  std::vector<std::string> found;
  for (const std::string& requested : page_ids) {
    auto checked = checked_page_id(*root, db::trim_page_path(requested));
    // One refused id is dropped and the rest of the list still gets its answer.
    if (!checked) continue;
    const std::string id = db::resolve_renamed_path(*conn, *checked);
    if (id.empty()) continue;
    // Duplicates are compared after renames: with "Old" renamed to "New", the list "Old", "New"
    // gives "New" once, at the place of the first.
    if (page_exists(*conn, *root, id) && std::find(found.begin(), found.end(), id) == found.end())
      found.push_back(id);
  }
  return Json(found);
}

}  // namespace kestry::workspace::pages
