/*
 * Reduces a file-change notice to a signal for the watcher, or to nothing when the notice can be
 * dropped. Paths are cut into components below the root; these decide whether a notice concerns
 * the data folder, ignored folders or the page tree. Data folder notices are passed on only when
 * the workspace is gone or a path looks like a change from outside.
 */
#include "workspace/watch_filter.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "db/db_file_snapshots.h"
#include "db/external_change_detection.h"
#include "db/vault_holder.h"
#include "db/workspace_location.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 5> kIgnoredFolders = {".git", "node_modules", ".svelte-kit",
                                                             "target", "build"};

// The components of `path` below `root`; the whole path's components when it is not below it.
std::vector<std::string> components_below(const std::string& root, const std::string& path) {
  const fs::path relative = fs::path(path).lexically_relative(root);
  // For root "/w/build", the path "/w/build/a/target" gives a, target, so the root's own name is
  // not tested. A path outside the root would begin with ".." and is walked whole instead.
  const fs::path& walked =
      (relative.empty() || *relative.begin() == "..") ? fs::path(path) : relative;
  std::vector<std::string> parts;
  for (const fs::path& part : walked) {
    const std::string text = part.string();
    if (!text.empty() && text != "/" && text != ".") parts.push_back(text);
  }
  return parts;
}

bool in_ignored_folder(const std::vector<std::string>& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const std::string& part) {
    // Whole names are compared: "build" matches, "rebuild" does not.
    return std::find(kIgnoredFolders.begin(), kIgnoredFolders.end(), part) != kIgnoredFolders.end();
  });
}

bool in_data_folder(const std::string& root, const std::string& path) {
  const auto parts = components_below(root, path);
  // Only the first component counts; a folder of that name deeper in the tree is ordinary.
  return !parts.empty() && parts.front() == db::kKestryDirName;
}

std::string ascii_lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

// A change in the data folder that another device or a file-syncing service made.
bool is_relevant_data_change(const std::string& root, const std::string& path) {
  if (path.ends_with(".tmp")) return false;
  // Sorted out before the name tests below get to see them.
  if (path.find(".db-wal") != std::string::npos || path.find(".db-shm") != std::string::npos)
    return false;
  if (path.find(".oplog") != std::string::npos) return db::detect_external_changes(root);
  const std::string name = fs::path(path).filename().string();
  // The name is compared without regard to ASCII case, and the file counts only when both tests
  // hold.
  if (ascii_lowered(name) == db::kDbFileName)
    return db::is_vault_holder_active(root) && db::db_file_changed_externally(root);
  return db::is_database_copy_name(name);
}

}  // namespace

bool is_ignored_workspace_path(const std::string& root, const std::string& path) {
  return path.ends_with(".tmp") || in_ignored_folder(components_below(root, path));
}

bool is_unwatched_folder(const std::string& root, const std::string& path) {
  return in_ignored_folder(components_below(root, path));
}

std::optional<bool> filter_watch_event(const std::string& root,
                                       const platform::FileNotice& notice) {
  if (notice.error) return false;
  const auto& paths = notice.paths;
  const bool touches_data_folder = std::any_of(
      paths.begin(), paths.end(), [&](const std::string& p) { return in_data_folder(root, p); });
  if (touches_data_folder) {
    // A false still wakes the watcher, whose next pass finds the folder gone and reports it.
    if (!db::is_initialized_workspace_dir(root)) return false;
    for (const std::string& path : paths) {
      if (in_data_folder(root, path) && is_relevant_data_change(root, path)) return false;
    }
    return std::nullopt;
  }
  // `all_of` is true for an empty list, so without the first test a notice naming no paths would
  // be dropped; as it is, it answers true.
  const bool all_ignored =
      !paths.empty() && std::all_of(paths.begin(), paths.end(), [&](const std::string& p) {
        return is_ignored_workspace_path(root, p);
      });
  if (all_ignored) return std::nullopt;
  return true;
}

}  // namespace kestry::workspace
