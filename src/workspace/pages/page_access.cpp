/*
 * Counts one opening of a page and, when there was no row to count it on, builds that row from the
 * page's Markdown file. The path is trimmed and screened first; the page check, the rename lookup
 * and the row change then run under the write lock. Only a database that cannot be opened gives an
 * error; the other outcomes answer null.
 */
#include "workspace/pages/page_commands.h"

#include <mutex>

#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/page_marks.h"
#include "db/page_writes.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_file.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {
namespace {

// The home id must match exactly, blank ones by prefix: "__blank__3" is uncounted, while
// "__home__3" goes on as a page id.
bool is_uncounted_page(const std::string& id) {
  return id == "__home__" || id.starts_with("__blank__");
}

}  // namespace

Result<Json> record_page_access(const std::string& relative_path) {
  const auto root = usable_page_workspace();
  if (!root) return Json(nullptr);
  const std::string trimmed = db::trim_page_path(relative_path);
  if (trimmed.empty() || is_uncounted_page(trimmed) || db::is_data_folder_page_id(trimmed))
    return Json(nullptr);

  db::WorkspaceWriteLock lock;
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  auto checked = checked_page_id(*root, trimmed);
  if (!checked) return Json(nullptr);
  const std::string id = db::resolve_renamed_path(*conn, *checked);

  auto counted = db::count_page_opening(*conn, id);
  // A count of zero and a failed update both go on to the file.
  if (counted && *counted > 0) return Json(nullptr);

  auto file = find_page_file(*root, id);
  if (!file) return Json(nullptr);
  // A file that cannot be read still gives a row, with empty content; `read_page_content` tries
  // the file again for a blank row.
  PageFromFile page;
  if (auto text = read_page_file_text(*file)) page = page_from_file_text(*text);
  (void)db::insert_page_row_if_missing(
      *conn, db::NewPageRow{.id = id,
                            .content = page.content,
                            .cover_image = page.cover_image,
                            .cover_width = page.cover_width.value_or("restricted"),
                            .opened = true});
  return Json(nullptr);
}

}  // namespace kestry::workspace::pages
