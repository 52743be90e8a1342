/*
 * Replays a committed pass's report onto the Markdown files: the moves run first, in report order,
 * so that the rewrite then finds each file under its final name and can compare its text. Every
 * path goes through the guard, and one it refuses is passed over without ending the run.
 */
#include "sync/remote_note_mirror.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/atomic_file.h"
#include "common/path_presence.h"
#include "db/remote_note_rows.h"
#include "format/cover_front_matter.h"
#include "format/html_to_markdown.h"
#include "workspace/markdown_mirror.h"
#include "workspace/path_guard.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> guarded(const std::string& root, const std::string& relative) {
  auto path = workspace::resolve_vault_path(root, relative);
  if (!path) return std::nullopt;
  return std::move(*path);
}

// An entry already at the target is kept, never replaced; the source then goes only with
// `drop_when_taken`, which the caller sets for note files and not for directories.
void move_entry(const std::string& root, const std::string& from, const std::string& to,
                bool drop_when_taken) {
  const auto source = guarded(root, from);
  const auto target = guarded(root, to);
  if (!source || !target || !entry_exists(*source)) return;
  std::error_code ec;
  if (entry_exists(*target)) {
    if (drop_when_taken) fs::remove(*source, ec);
    return;
  }
  fs::create_directories(target->parent_path(), ec);
  (void)rename_replace(*source, *target);
}

std::optional<std::string> file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void mirror_remote_note_changes(const std::string& root, const db::Connection& conn,
                                const db::SyncApplyReport& report) {
  if (root.empty() || !workspace::is_mirroring_on(root)) return;
  for (const auto& [from, to] : report.renamed_notes) {
    move_entry(root, from, to, false);  // a folder's directory; one already there stays
    move_entry(root, from + ".md", to + ".md", true);
  }
  for (const std::string& id : report.modified_notes) {
    auto row = db::query_note_row(conn, id);
    const auto file = guarded(root, id + ".md");
    const auto folder = guarded(root, id);
    // A note edited as "a" and then moved to "b" in one pass is listed under both ids; "a" has no
    // row left and is passed over.
    if (!row || !file || !folder) continue;
    if (!entry_exists(*file) && is_existing_directory(*folder)) continue;  // a folder page
    const std::string text =
        format::build_cover_front_matter(format::html_to_markdown(row->content), row->cover_image,
                                         row->cover_width.value_or("restricted"));
    // A file that cannot be opened reads as nothing, which equals no text, so a missing one gets
    // written.
    if (file_text(*file) == text) continue;  // unchanged: no write for watchers to pick up
    (void)workspace::write_mirror_file(root, id, text);
  }
}

}  // namespace kestry::sync
