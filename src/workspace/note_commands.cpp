/*
 * Runs the create and save commands against the configured workspace. Each takes the root from
 * note_workspace, returns its error unchanged when there is none, and otherwise hands root and
 * path to the page functions. Save also turns its loose JSON metadata into two independent cover
 * changes, one for the image and one for the width.
 */
#include "workspace/note_commands.h"

#include "app/app_handle.h"
#include "config/config_store.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/pages/page_create.h"
#include "workspace/pages/page_store.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {
namespace {

// A missing key and a null differ: {"coverImage": null} clears the image, while {} or
// {"coverImage": 5} keeps it. A width sent as a number is therefore ignored, not converted to
// text.
pages::CoverChange cover_change(const std::optional<Json>& metadata, const char* key) {
  if (!metadata || !metadata->is_object()) return pages::CoverChange::keep();
  auto it = metadata->find(key);
  if (it == metadata->end()) return pages::CoverChange::keep();
  if (it->is_string()) return pages::CoverChange::set(it->get<std::string>());
  if (it->is_null()) return pages::CoverChange::clear();
  return pages::CoverChange::keep();
}

}  // namespace

Result<std::string> note_workspace(app::AppHandle& app) {
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path) return fail(kNoWorkspaceMessage);
  const std::string& root = *config->workspace_path;
  if (!db::is_initialized_workspace_dir(root)) {
    emit_workspace_invalidated(app, root);
    return fail(db::kMissingWorkspaceMessage);
  }
  return root;
}

Status create_note(app::AppHandle& app, const std::string& relative_path, bool is_folder) {
  auto root = note_workspace(app);
  if (!root) return root.error();
  return pages::create_page_entry(*root, relative_path, is_folder);
}

Status save_note(app::AppHandle& app, const std::string& relative_path,
                 const std::optional<std::string>& content, const std::optional<Json>& metadata) {
  auto root = note_workspace(app);
  if (!root) return root.error();
  return pages::save_page_content(*root, relative_path, content,
                                  cover_change(metadata, "coverImage"),
                                  cover_change(metadata, "coverWidth"));
}

}  // namespace kestry::workspace
