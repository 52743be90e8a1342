#include "workspace/markdown_indexing.h"

#include <mutex>
#include <optional>
#include <system_error>

#include "db/page_rows.h"
#include "db/page_writes.h"
#include "db/workspace_db.h"
#include "workspace/outside_replay.h"
#include "workspace/pages/page_file.h"

namespace kestry::workspace {
namespace fs = std::filesystem;
namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool is_indexed_file_name(const std::string& name) {
  return name.size() >= 3 && ends_with(name, ".md") && !ends_with(name, ".md.md");
}

}  // namespace

std::string indexed_page_id(const fs::path& root, const fs::path& file) {
  std::string id = file.lexically_relative(root).generic_string();
  while (ends_with(id, ".md")) id.resize(id.size() - 3);
  return id;
}

Status index_markdown_files(const fs::path& dir, const fs::path& root,
                            const db::Connection& conn, uint64_t& inserted) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return fail(ec.message());
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return fail(ec.message());
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.') || name == "node_modules") continue;
    std::error_code kind_ec;
    // A link is never followed into a folder: a link to a parent would walk without end.
    const auto status = entry.symlink_status(kind_ec);
    if (kind_ec) continue;
    if (fs::is_directory(status)) {
      if (auto walked = index_markdown_files(entry.path(), root, conn, inserted); !walked) {
        return walked;
      }
      continue;
    }
    if (!is_indexed_file_name(name) || !entry.is_regular_file(kind_ec)) continue;
    const std::string id = indexed_page_id(root, entry.path());
    if (id.empty() || db::page_row_exists(conn, id)) continue;
    // An unreadable file still gets its page, an empty one.
    const auto text = pages::read_page_file_text(entry.path());
    const auto file = text ? pages::page_from_file_text(*text) : pages::PageFromFile{};
    auto added = db::insert_indexed_page_row(conn, id, file.content, file.cover_image,
                                             file.cover_width.value_or("restricted"));
    if (added && *added) ++inserted;
  }
  return {};
}

void repair_doubled_md_extensions(const fs::path& root) {
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec) return;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    std::error_code file_ec;
    if (name.size() < 6 || !ends_with(name, ".md.md") || !it->is_regular_file(file_ec)) continue;
    const fs::path target = root / name.substr(0, name.size() - 3);
    if (fs::exists(fs::symlink_status(target, file_ec))) continue;
    fs::rename(it->path(), target, file_ec);
  }
}

namespace {

// The walk of the whole folder under the write lock, on a connection of its own: the rows added,
// or nothing when the database could not be opened or a folder could not be listed.
std::optional<uint64_t> walk_under_write_lock(const std::string& root) {
  db::WorkspaceWriteLock lock;
  std::error_code ec;
  if (!fs::exists(root, ec)) return 0;
  auto conn = db::open_workspace_db(root);
  if (!conn) return std::nullopt;
  uint64_t inserted = 0;
  if (!index_markdown_files(root, root, *conn, inserted)) return std::nullopt;
  return inserted;
}

}  // namespace

uint64_t index_workspace_files(const std::string& root) {
  repair_doubled_md_extensions(root);
  return walk_under_write_lock(root).value_or(0);
}

void run_markdown_indexing_pass(const std::string& root, platform::Shell& shell) {
  repair_doubled_md_extensions(root);
  db::pin_workspace_folder(root);
  // The first connection is the gate: a locked vault or a folder that is no workspace ends the
  // pass here, before the walk.
  if (!db::open_workspace_db(root)) return;
  // What other devices changed comes in before the walk, so that their pages are not taken for
  // new files.
  const bool replayed = replay_outside_changes(root).report.tree_changed;
  const auto added = walk_under_write_lock(root);
  if (replayed || (added && *added > 0)) shell.emit("kestry-tree-changed", Json(nullptr));
}

}  // namespace kestry::workspace
