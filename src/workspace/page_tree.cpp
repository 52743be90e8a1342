#include "workspace/page_tree.h"

#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "common/unicode.h"
#include "config/config_store.h"
#include "db/master_key_cell.h"
#include "db/page_rows.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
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

std::string last_segment(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> split_segments(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    segments.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return segments;
}

class TreeBuilder {
 public:
  void add(const std::string& path, bool is_page) {
    const std::vector<std::string> segments = split_segments(path);
    for (const std::string& segment : segments) {
      if (!segment.empty() && segment.front() == '.') return;
    }
    std::string built;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const std::string previous = built;
      built = previous.empty() ? segments[i] : previous + "/" + segments[i];
      const bool is_folder = !is_page || i + 1 < segments.size();
      if (is_folder) {
        (previous.empty() ? top_folders_ : child_folders_[previous]).insert(built);
        child_folders_.try_emplace(built);
        child_pages_.try_emplace(built);
      } else {
        (previous.empty() ? top_pages_ : child_pages_[previous]).insert(path);
      }
    }
  }

  Json level(const std::optional<std::string>& folder) const {
    static const std::set<std::string> none;
    const std::set<std::string>* folders = &top_folders_;
    const std::set<std::string>* pages = &top_pages_;
    if (folder) {
      auto f = child_folders_.find(*folder);
      auto p = child_pages_.find(*folder);
      folders = f == child_folders_.end() ? &none : &f->second;
      pages = p == child_pages_.end() ? &none : &p->second;
    }
    Json entries = Json::array();
    for (const std::string& child : *folders) {
      Json array = Json::array({last_segment(child)});
      for (auto& entry : level(child)) array.push_back(std::move(entry));
      entries.push_back(std::move(array));
    }
    for (const std::string& id : *pages) entries.push_back(last_segment(id));
    return entries;
  }

 private:
  std::set<std::string> top_folders_;
  std::set<std::string> top_pages_;
  std::map<std::string, std::set<std::string>> child_folders_;
  std::map<std::string, std::set<std::string>> child_pages_;
};

// The path of `entry` below `root`, "/"-separated, or empty.
std::string relative_text(const fs::path& entry, const fs::path& root) {
  const fs::path relative = entry.lexically_relative(root);
  std::string text;
  for (const fs::path& part : relative) {
    if (!text.empty()) text += '/';
    text += path_to_utf8(part);
  }
  return text;
}

}  // namespace

void scan_workspace_entries(const fs::path& dir, const fs::path& root, std::vector<std::string>& out,
                            int depth) {
  if (depth > kMaxScanDepth) return;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    // The entry's type as the listing gave it; a link, even to a folder, is not followed.
    std::error_code entry_ec;
    if (it->is_symlink(entry_ec) || !it->is_directory(entry_ec)) continue;
    if (is_skipped_folder(path_to_utf8(it->path().filename()))) continue;
    std::string relative = relative_text(it->path(), root);
    if (relative.empty()) continue;
    out.push_back(std::move(relative));
    scan_workspace_entries(it->path(), root, out, depth + 1);
  }
}

Json build_workspace_tree(const std::string& root) {
  if (!db::is_initialized_workspace_dir(root)) {
    db::release_workspace_db();
    return Json::array();
  }
  if (db::is_vault_locked(root)) return Json::array();

  std::vector<std::string> page_ids;
  if (auto conn = db::open_workspace_db(root)) {
    page_ids = db::list_page_ids(*conn);
  }
  std::vector<std::string> folders;
  std::string base = root;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  scan_workspace_entries(base, base, folders, 0);

  TreeBuilder tree;
  for (const std::string& folder : folders) tree.add(folder, false);
  for (const std::string& id : page_ids) tree.add(id, true);
  return tree.level(std::nullopt);
}

Json load_workspace_tree(platform::Shell& shell) {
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
