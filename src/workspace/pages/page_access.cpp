#include "workspace/pages/page_commands.h"

#include <mutex>

#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_file.h"
#include "workspace/pages/page_workspace.h"

namespace kestry::workspace::pages {
namespace {

constexpr const char* kRecordAccessFromFile =
    "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
    "updated_at, access_count, last_accessed_at, edit_count)\n"
    "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 1, "
    "CURRENT_TIMESTAMP, 0)\n"
    "                 ON CONFLICT(id) DO UPDATE SET\n"
    "                    content = CASE WHEN pages.content = '' THEN excluded.content ELSE "
    "pages.content END,\n"
    "                    access_count = COALESCE(pages.access_count, 0) + 1,\n"
    "                    last_accessed_at = CURRENT_TIMESTAMP";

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

  std::lock_guard lock(db::workspace_write_lock());
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  std::string id = db::strip_md_suffixes(trimmed);
  if (id.empty()) return Json(nullptr);
  id = db::resolve_renamed_path(*conn, id);

  auto counted = conn->execute(
      "UPDATE pages SET access_count = COALESCE(access_count, 0) + 1, last_accessed_at = "
      "CURRENT_TIMESTAMP WHERE id = ?1",
      {id});
  if (counted && *counted > 0) return Json(nullptr);

  auto file = find_page_file(*root, id);
  if (!file) return Json(nullptr);
  PageFromFile page;
  if (auto text = read_page_file_text(*file)) page = page_from_file_text(*text);
  (void)conn->execute(kRecordAccessFromFile,
                      {id, db::page_title_of(id), page.content, db::page_parent_of(id),
                       page.cover_image, page.cover_width.value_or("restricted")});
  return Json(nullptr);
}

}  // namespace kestry::workspace::pages
