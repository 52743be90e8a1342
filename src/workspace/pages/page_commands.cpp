/*
 * Connects the commands to the functions that do the work: a body finds the workspace, hands the
 * arguments on and turns the outcome into a status or JSON. The workspace lookup decides how a
 * missing workspace is answered: create and save return its error, reading answers null or an
 * error, and ranking gives an empty list.
 */
#include "workspace/pages/page_commands.h"

#include "db/page_rows.h"
#include "workspace/pages/page_create.h"
#include "workspace/pages/page_store.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/pages/ranked_pages.h"

namespace kestry::workspace::pages {
namespace {

// The three outcomes are told apart by JSON type, key by key: {"coverImage": null, "coverWidth":
// 5} clears the image and keeps the width. An empty string is a string, so it sets the value and
// does not clear it.
CoverChange cover_change(const std::optional<Json>& metadata, const char* key) {
  if (!metadata || !metadata->is_object()) return CoverChange::keep();
  auto it = metadata->find(key);
  if (it == metadata->end()) return CoverChange::keep();
  if (it->is_string()) return CoverChange::set(it->get<std::string>());
  if (it->is_null()) return CoverChange::clear();
  return CoverChange::keep();
}

}  // namespace

Status create_page(platform::Shell& shell, const std::string& relative_path, bool is_folder) {
  auto root = page_workspace(shell);
  if (!root) return root.error();
  return create_page_entry(*root, relative_path, is_folder);
}

Status save_page(platform::Shell& shell, const std::string& relative_path,
                 const std::optional<std::string>& content, const std::optional<Json>& metadata) {
  auto root = page_workspace(shell);
  if (!root) return root.error();
  return save_page_content(*root, relative_path, content, cover_change(metadata, "coverImage"),
                           cover_change(metadata, "coverWidth"));
}

Result<Json> read_page(platform::Shell& shell, const std::string& relative_path) {
  auto root = configured_page_workspace(shell);
  if (!root) return root.error();
  // Two layers: a failed result is an error to report, while a success holding nothing means there
  // is no workspace to read from.
  if (!*root) return Json(nullptr);
  auto page = read_page_content(*root, relative_path);
  if (!page) return page.error();
  // The same two layers again: the first dereference opens the result, the second the optional
  // page, which is empty when the page does not exist.
  return *page ? db::to_json(**page) : Json(nullptr);
}

Result<Json> get_ranked_pages(const std::optional<std::vector<std::string>>& favorites,
                              std::optional<bool> exclude_favorites, std::optional<uint64_t> limit) {
  const auto root = usable_page_workspace();
  if (!root) return Json::array();
  // A missing `exclude_favorites` counts as false; a missing `limit` is handed on as missing, with
  // no default chosen here.
  auto pages = list_ranked_pages(root, favorites, exclude_favorites.value_or(false), limit);
  if (!pages) return pages.error();
  Json out = Json::array();
  for (const auto& page : *pages) out.push_back(to_json(page));
  return out;
}

}  // namespace kestry::workspace::pages
