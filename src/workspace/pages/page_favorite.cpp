#include "workspace/pages/page_commands.h"

#include <mutex>
#include <string_view>

#include "common/unicode.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_file.h"
#include "workspace/pages/page_workspace.h"

namespace kestry::workspace::pages {

Status set_page_favorite(const std::string& relative_path, bool is_favorite) {
  const auto root = usable_page_workspace();
  if (!root) return {};
  std::string id = db::clean_page_path(relative_path);
  if (id.empty() || db::is_data_folder_page_id(id)) return {};

  std::lock_guard lock(db::workspace_write_lock());
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  id = db::resolve_renamed_path(*conn, id);

  auto changed = conn->execute("UPDATE pages SET is_favorite = ?1 WHERE id = ?2",
                               {is_favorite ? 1 : 0, id});
  if (changed && *changed > 0) return {};

  auto file = find_page_file(*root, id);
  if (!file) return {};
  PageFromFile page;
  if (auto text = read_page_file_text(*file)) page = page_from_file_text(*text);
  (void)conn->execute(
      "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
      "updated_at, is_favorite)\n"
      "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, ?7)",
      {id, db::page_title_of(id), page.content, db::page_parent_of(id), page.cover_image,
       page.cover_width.value_or("restricted"), is_favorite ? 1 : 0});
  return {};
}

Result<Json> sync_page_favorites(const std::vector<std::string>& favorites) {
  const auto root = usable_page_workspace();
  if (!root) return Json(nullptr);
  std::lock_guard lock(db::workspace_write_lock());
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  auto tx = db::Transaction::begin(*conn, db::TransactionMode::kImmediate);
  if (!tx) return fail(tx.message());
  if (auto cleared = conn->execute("UPDATE pages SET is_favorite = 0"); !cleared)
    return fail(cleared.message());
  auto mark = conn->prepare("UPDATE pages SET is_favorite = 1 WHERE id = ?1");
  if (!mark) return fail(mark.message());
  for (const std::string& favorite : favorites) {
    std::string_view id = trim_unicode_view(favorite);
    while (!id.empty() && id.front() == '/') id.remove_prefix(1);
    while (!id.empty() && id.back() == '/') id.remove_suffix(1);
    const std::string page = db::resolve_renamed_path(*conn, db::strip_md_suffixes(id));
    if (!mark->bind({page})) continue;
    (void)mark->step();
  }
  if (auto committed = tx->commit(); !committed) return fail(committed.message());
  return Json(nullptr);
}

}  // namespace kestry::workspace::pages
