/*
 * Marks or unmarks one favourite page, or replaces the whole set of favourites. Both ways trim and
 * check the ids, then follow renames under the write lock before any flag changes, so a mark lands
 * on the page's present id. An id that the check refuses is passed over without an error. Only the
 * single form creates a missing row from the page's file.
 */
#include "workspace/pages/page_commands.h"

#include <mutex>
#include <string_view>

#include "common/unicode.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/page_marks.h"
#include "db/page_writes.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_file.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {

Status set_page_favorite(const std::string& relative_path, bool is_favorite) {
  const auto root = usable_page_workspace();
  if (!root) return {};
  auto checked = checked_page_id(*root, db::trim_page_path(relative_path));
  if (!checked) return {};
  std::string id = std::move(*checked);

  db::WorkspaceWriteLock lock;
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  id = db::resolve_renamed_path(*conn, id);

  auto changed = db::set_page_favorite_flag(*conn, id, is_favorite);
  // No row changed, or the update failed: the page may still exist as a file alone.
  if (changed && *changed > 0) return {};

  auto file = find_page_file(*root, id);
  if (!file) return {};
  // Reached when unmarking too: the new row then stores the flag as off. An unreadable file gives
  // a row with empty content.
  PageFromFile page;
  if (auto text = read_page_file_text(*file)) page = page_from_file_text(*text);
  (void)db::insert_page_row(
      *conn, db::NewPageRow{.id = id,
                            .content = page.content,
                            .cover_image = page.cover_image,
                            .cover_width = page.cover_width.value_or("restricted"),
                            .is_favorite = is_favorite});
  return {};
}

Result<Json> sync_page_favorites(const std::vector<std::string>& favorites) {
  const auto root = usable_page_workspace();
  if (!root) return Json(nullptr);
  db::WorkspaceWriteLock lock;
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  std::vector<std::string> ids;
  ids.reserve(favorites.size());
  for (const std::string& favorite : favorites) {
    // An id the page check refuses names no page to mark.
    auto checked = checked_page_id(*root, db::trim_page_path(favorite));
    // Renames are followed one by one, so an old and a new id of one page may both be given; they
    // then stand in the list as the same id twice.
    if (checked) ids.push_back(db::resolve_renamed_path(*conn, *checked));
  }
  // An empty list, or one whose ids were all refused, leaves no page marked.
  if (auto replaced = db::replace_page_favorites(*conn, ids); !replaced)
    return fail(replaced.message());
  return Json(nullptr);
}

}  // namespace kestry::workspace::pages
