#include "workspace/page_tree.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/unicode.h"
#include "config/config_store.h"
#include "db/master_key_cell.h"
#include "db/page_rows.h"
#include "db/query.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "platform/folder_listing.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxScanDepth = 64;

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_skipped_folder(const std::string& name) {
  return name.starts_with('.') || equals_ascii_nocase(name, "$RECYCLE.BIN") ||
         equals_ascii_nocase(name, "System Volume Information");
}

std::string_view last_segment(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A segment that is not empty and starts with "." hides the path and everything below it.
bool is_hidden_path(std::string_view path) {
  return path.starts_with('.') || path.find("/.") != std::string_view::npos;
}

// The folders and pages of one level. Sibling folders share their parent's path, so ordering
// them by name orders them by full path; pages are ordered by their full ids. The texts are
// views into the paths the tree is built from, which outlive it.
struct Level {
  std::map<std::string_view, std::unique_ptr<Level>> folders;
  std::vector<std::string_view> page_ids;

  Level& folder(std::string_view name) {
    auto [it, added] = folders.try_emplace(name);
    if (added) it->second = std::make_unique<Level>();
    return *it->second;
  }
};

// Every path walks its segments from the top, keeping the path built so far: while that path is
// still empty (leading empty segments) the walk stays at the top level, where an empty folder
// name stands for itself and holds nothing.
class TreeBuilder {
 public:
  void add_folder(std::string_view path) {
    if (is_hidden_path(path)) return;
    (void)level_of(path, path.size());
  }

  void add_page(std::string_view id) {
    if (is_hidden_path(id)) return;
    const std::size_t slash = id.rfind('/');
    if (slash == std::string_view::npos) {
      top_.page_ids.push_back(id);
      return;
    }
    // Page ids arrive folder by folder: the folder of the previous page is looked up only once.
    const std::string_view folder = id.substr(0, slash);
    if (!last_level_ || folder != last_folder_) {
      last_folder_ = folder;
      last_level_ = &level_of(folder, folder.size());
    }
    last_level_->page_ids.push_back(id);
  }

  Json tree() {
    Json out = Json::array();
    append_entries(top_, out);
    return out;
  }

 private:
  Level& level_of(std::string_view path, std::size_t end) {
    Level* level = &top_;
    bool at_top = true;
    std::size_t start = 0;
    for (;;) {
      const std::size_t slash = std::min(path.find('/', start), end);
      const std::string_view segment = path.substr(start, slash - start);
      if (at_top && segment.empty()) {
        (void)top_.folder(segment);
      } else {
        level = &level->folder(segment);
        at_top = false;
      }
      if (slash >= end) return *level;
      start = slash + 1;
    }
  }

  // Appends the entries of `level` to `out`: its folders, each an array of its name and its own
  // entries, then its pages.
  static void append_entries(Level& level, Json& out) {
    for (auto& [name, child] : level.folders) {
      Json folder = Json::array({std::string(name)});
      append_entries(*child, folder);
      out.push_back(std::move(folder));
    }
    std::sort(level.page_ids.begin(), level.page_ids.end());
    level.page_ids.erase(std::unique(level.page_ids.begin(), level.page_ids.end()),
                         level.page_ids.end());
    for (std::string_view id : level.page_ids) out.push_back(std::string(last_segment(id)));
  }

  Level top_;
  std::string_view last_folder_;
  Level* last_level_ = nullptr;
};

// The path of `dir` below `root`, "/"-separated, or empty.
std::string relative_text(const fs::path& dir, const fs::path& root) {
  const fs::path relative = dir.lexically_relative(root);
  std::string text;
  for (const fs::path& part : relative) {
    if (part == ".") continue;
    if (!text.empty()) text += '/';
    text += path_to_utf8(part);
  }
  return text;
}

void scan_below(const fs::path& dir, const std::string& relative_dir, std::vector<std::string>& out,
                int depth) {
  if (depth > kMaxScanDepth) return;
  // Only the folders are looked at: the notes beside them are passed over in the listing.
  std::optional<std::vector<std::string>> names = platform::list_subfolder_names(dir);
  if (!names) return;
  for (const std::string& native : *names) {
    const std::string name = path_to_utf8(fs::path(native));
    if (is_skipped_folder(name)) continue;
    std::string relative = relative_dir.empty() ? name : relative_dir + "/" + name;
    out.push_back(relative);
    scan_below(dir / native, relative, out, depth + 1);
  }
}

}  // namespace

void scan_workspace_entries(const fs::path& dir, const fs::path& root, std::vector<std::string>& out,
                            int depth) {
  scan_below(dir, relative_text(dir, root), out, depth);
}

Result<Json> build_workspace_tree(const std::string& root) {
  if (!db::is_initialized_workspace_dir(root)) {
    db::release_workspace_db();
    return Json::array();
  }
  if (db::is_vault_locked(root)) return Json::array();

  // A database that cannot be read must not look like an empty workspace.
  auto conn = db::open_workspace_db(root);
  if (!conn) return fail(conn.message());
  auto listed = db::query_list_strict(*conn, "SELECT id FROM pages", {},
                                      [](db::Row& row) { return row.text(0); });
  if (!listed) return fail(listed.message());
  std::vector<std::string> page_ids = std::move(*listed);
  std::vector<std::string> folders;
  std::string base = root;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  scan_workspace_entries(base, base, folders, 0);

  TreeBuilder tree;
  for (const std::string& folder : folders) tree.add_folder(folder);
  for (const std::string& id : page_ids) tree.add_page(id);
  return tree.tree();
}

Result<Json> load_workspace_tree(platform::Shell& shell) {
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path) return Json::array();
  const std::string& path = *config->workspace_path;
  if (!db::is_initialized_workspace_dir(path)) {
    emit_workspace_invalidated(shell, path);
    return Json::array();
  }
  return build_workspace_tree(path);
}

}  // namespace kestry::workspace
