/*
 * Exports pages in one pass: pick the output folder, read the rows, map each page id to a path,
 * convert the HTML and write the file. Problems with the target folder or the database end the
 * export with an error, while a problem with one page only keeps it out of the count.
 */
#include "workspace/export/markdown_export.h"

#include <fstream>
#include <system_error>

#include "config/app_data_dir.h"
#include "config/config_store.h"
#include "db/export_rows.h"
#include "db/vault_setup.h"
#include "db/workspace_db.h"
#include "format/cover_front_matter.h"
#include "format/html_to_markdown.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

// OUT/<id>.md, or nothing for an id that would leave OUT.
std::optional<fs::path> export_file_path(const fs::path& out, const std::string& id) {
  const fs::path relative(id);
  // The leading separators are tested on the text as well, because `is_absolute` depends on the
  // platform: on Windows a path such as "/x" has no drive and is not absolute.
  if (id.empty() || relative.is_absolute() || id.starts_with('/') || id.starts_with('\\'))
    return std::nullopt;
  for (const fs::path& part : relative) {
    // Whole components are compared, so "a..b" passes, while "a/../b" is refused even though it
    // would end up inside OUT.
    if (part == "..") return std::nullopt;
  }
  return out / (id.ends_with(".md") ? id : id + ".md");
}

bool write_text(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Closing flushes the buffer, so the stream is tested only afterwards; a full disk may show up
  // no earlier than this.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

fs::path default_markdown_export_dir(const std::optional<std::string>& workspace) {
  // An empty workspace string counts as none configured.
  if (workspace && !workspace->empty() && !db::is_vault_set_up(*workspace)) return *workspace;
  return config::app_data_dir() / "exports";
}

Result<uint64_t> export_workspace_to_markdown(const std::optional<std::string>& target_dir) {
  if (target_dir) {
    if (auto valid = validate_workspace_dir(*target_dir); !valid) return valid.error();
  }
  const auto workspace = config::app_config_snapshot()->workspace_path;
  auto conn = db::open_workspace_db(workspace);
  if (!conn) return fail(conn.message());
  const fs::path out = target_dir ? fs::path(*target_dir) : default_markdown_export_dir(workspace);

  uint64_t written = 0;
  for (const db::ExportPageRow& page : db::read_pages_for_export(*conn)) {
    const auto path = export_file_path(out, page.id);
    if (!path) continue;
    std::error_code ignored;
    // An id such as "notes/a" needs the folder "notes" first. The error can be ignored because a
    // missing folder makes the open in `write_text` fail, and the page is then not counted.
    fs::create_directories(path->parent_path(), ignored);
    const std::string markdown = format::html_to_markdown(page.content);
    if (write_text(*path,
                   format::build_cover_front_matter(markdown, page.cover_image, page.cover_width)))
      ++written;
  }
  return written;
}

}  // namespace kestry::workspace
