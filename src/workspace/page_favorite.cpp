/*
 * Sets or clears the favourite flag of one page in the configured workspace. It cleans the path,
 * follows renames, and tries an update first; when that changes no row, it builds one from the
 * page's Markdown file.
 */
#include <mutex>

#include "config/config_store.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/note_commands.h"
#include "workspace/pages/page_file.h"

namespace kestry::workspace {

Status set_page_favorite(const std::string& relative_path, bool is_favorite) {
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path || !db::is_initialized_workspace_dir(*config->workspace_path))
    return {};
  const std::string root = *config->workspace_path;
  std::string id = db::clean_page_path(relative_path);
  if (id.empty() || db::is_data_folder_page_id(id)) return {};

  // Held to the end, so no other writer under this lock can add the row between the update that
  // finds none and the insert.
  std::lock_guard lock(db::workspace_write_lock());
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  // Both the update and the file lookup below use the id this gives, not the one passed in.
  id = db::resolve_renamed_path(*conn, id);

  auto changed = conn->execute("UPDATE pages SET is_favorite = ?1 WHERE id = ?2",
                               {is_favorite ? 1 : 0, id});
  if (changed && *changed > 0) return {};

  auto file = pages::find_page_file(root, id);
  if (!file) return {};
  pages::PageFromFile page;
  // When the text cannot be read, page keeps its defaults and the row is still inserted.
  if (auto text = pages::read_page_file_text(*file)) page = pages::page_from_file_text(*text);
  (void)conn->execute(
      "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
      "updated_at, is_favorite)\n"
      "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, ?7)",
      {id, db::page_title_of(id), page.content, db::page_parent_of(id), page.cover_image,
       page.cover_width.value_or("restricted"), is_favorite ? 1 : 0});
  return {};
}

}  // namespace kestry::workspace
