#include "workspace/pages/page_commands.h"

#include <algorithm>

#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/page_rows.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_file.h"
#include "workspace/pages/page_workspace.h"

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
  const std::string trimmed = db::trim_page_path(relative_path);
  if (trimmed.empty() || db::is_data_folder_page_id(trimmed)) return Json(false);
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  const std::string id = db::strip_md_suffixes(trimmed);
  if (id.empty()) return Json(false);
  return Json(page_exists(*conn, *root, db::resolve_renamed_path(*conn, id)));
}

Result<Json> verify_recent_pages(const std::vector<std::string>& page_ids) {
  const auto root = usable_page_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  std::vector<std::string> found;
  for (const std::string& requested : page_ids) {
    std::string id = db::clean_page_path(requested);
    if (id.empty() || db::is_data_folder_page_id(id)) continue;
    id = db::resolve_renamed_path(*conn, id);
    if (id.empty()) continue;
    if (page_exists(*conn, *root, id) && std::find(found.begin(), found.end(), id) == found.end())
      found.push_back(id);
  }
  return Json(found);
}

}  // namespace kestry::workspace::pages
