/*
 * Command bodies for pages, where a page may be present as a database row, as a file or both.
 * Apart from read_note, they start from usable_workspace and give a null, false or empty answer
 * when there is none. The existence checks and the two writers tidy each id and pass it through
 * resolve_renamed_path before looking it up. The writers take the workspace write lock before they
 * open the database.
 */
#include "app/page_commands.h"

#include <algorithm>
#include <mutex>

#include "app/app_handle.h"
#include "common/unicode.h"
#include "config/config_store.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/pages/page_file.h"
#include "workspace/pages/page_store.h"
#include "workspace/pages/ranked_pages.h"
#include "workspace/workspace_folder.h"

namespace kestry::app {
namespace {

// Adds a row for a page found only as a file, with a count of 1. If the row exists after all, its
// count goes up by one (NULL becomes 1, 4 becomes 5), its content is replaced only when empty, and
// its title, parent and cover stay as they are.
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

// The configured workspace when it is an initialised one.
std::optional<std::string> usable_workspace() {
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path || !db::is_initialized_workspace_dir(*config->workspace_path))
    return std::nullopt;
  return config->workspace_path;
}

// The page exists as a row or as a file.
bool page_exists(const db::Connection& conn, const std::string& root, const std::string& id) {
  // The file lookup runs only when no row was found.
  if (db::query_row_exists(conn, "SELECT 1 FROM pages WHERE id = ?1 LIMIT 1", {id})) return true;
  return workspace::pages::find_page_file(root, id).has_value();
}

// The first name must match whole, the second is a prefix: __blank__1 is uncounted, __home__1 is
// not.
bool is_uncounted_page(const std::string& id) {
  return id == "__home__" || id.starts_with("__blank__");
}

}  // namespace

Result<Json> read_note(AppHandle& app, const std::string& relative_path) {
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path) return Json(nullptr);
  // A configured folder that is not an initialised workspace is announced as well as refused,
  // while having no configured folder just gives null.
  if (!db::is_initialized_workspace_dir(*config->workspace_path)) {
    workspace::emit_workspace_invalidated(app, *config->workspace_path);
    return fail(db::kMissingWorkspaceMessage);
  }
  auto page = workspace::pages::read_page_content(config->workspace_path, relative_path);
  if (!page) return page.error();
  // The outer layer carries an error and the inner one is empty when there is no page, hence the
  // double dereference.
  return *page ? db::to_json(**page) : Json(nullptr);
}

Result<Json> check_page_exists(const std::string& relative_path) {
  const auto root = usable_workspace();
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
  const auto root = usable_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  std::vector<std::string> found;
  for (const std::string& requested : page_ids) {
    std::string id = db::clean_page_path(requested);
    if (id.empty() || db::is_data_folder_page_id(id)) continue;
    id = db::resolve_renamed_path(*conn, id);
    if (id.empty()) continue;
    // The answer holds resolved ids, not the requested ones, in order of first appearance; two
    // names that resolve to one page therefore give a single entry.
    if (page_exists(*conn, *root, id) && std::find(found.begin(), found.end(), id) == found.end())
      found.push_back(id);
  }
  return Json(found);
}

Result<Json> get_ranked_pages(const std::optional<std::vector<std::string>>& favorites,
                              std::optional<bool> exclude_favorites, std::optional<uint64_t> limit) {
  const auto root = usable_workspace();
  if (!root) return Json::array();
  auto pages = workspace::pages::list_ranked_pages(root, favorites,
                                                   exclude_favorites.value_or(false), limit);
  if (!pages) return pages.error();
  Json out = Json::array();
  for (const auto& page : *pages) out.push_back(workspace::pages::to_json(page));
  return out;
}

Result<Json> record_page_access(const std::string& relative_path) {
  const auto root = usable_workspace();
  if (!root) return Json(nullptr);
  const std::string trimmed = db::trim_page_path(relative_path);
  if (trimmed.empty() || is_uncounted_page(trimmed) || db::is_data_folder_page_id(trimmed))
    return Json(nullptr);

  // Held across both the update and the insert, so that no other holder of this lock can write
  // between them.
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
  // Zero rows changed, or a failed update, goes on to the file.
  if (counted && *counted > 0) return Json(nullptr);

  auto file = workspace::pages::find_page_file(*root, id);
  // An id with neither row nor file is ignored, so that no row is made for a page that does not
  // exist.
  if (!file) return Json(nullptr);
  workspace::pages::PageFromFile page;
  // If the file cannot be read, page keeps its defaults and the insert is still attempted.
  if (auto text = workspace::pages::read_page_file_text(*file))
    page = workspace::pages::page_from_file_text(*text);
  (void)conn->execute(kRecordAccessFromFile,
                      {id, db::page_title_of(id), page.content, db::page_parent_of(id),
                       page.cover_image, page.cover_width.value_or("restricted")});
  return Json(nullptr);
}

Result<Json> sync_page_favorites(const std::vector<std::string>& favorites) {
  const auto root = usable_workspace();
  if (!root) return Json(nullptr);
  std::lock_guard lock(db::workspace_write_lock());
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  // The marks are rebuilt from scratch: clearing them first makes a page missing from favorites
  // lose its mark. Both steps share one transaction so that the cleared state is not committed by
  // itself.
  auto tx = db::Transaction::begin(*conn, db::TransactionMode::kImmediate);
  if (!tx) return fail(tx.message());
  if (auto cleared = conn->execute("UPDATE pages SET is_favorite = 0"); !cleared)
    return fail(cleared.message());
  // An id without a row matches nothing here, so a favourite that exists only as a file gets no
  // mark.
  auto mark = conn->prepare("UPDATE pages SET is_favorite = 1 WHERE id = ?1");
  if (!mark) return fail(mark.message());
  for (const std::string& favorite : favorites) {
    // Slashes go in any number from both ends: //notes/a/ becomes notes/a.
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

}  // namespace kestry::app
