/*
 * Derives a workspace page id from a note's source path, then finds a free variant of it.
 * `imported_page_base` cleans the path, refuses climbing ones and adds the target subfolder;
 * `unique_page_id` takes such a base and numbers it until neither the database nor the disk holds
 * it. It only looks and reserves nothing, so the caller must write the row before asking for the
 * next id.
 */
#include "importer/page_ids.h"

#include "common/unicode.h"
#include "db/page_id.h"
#include "db/import_rows.h"
#include "importer/path_parts.h"
#include "workspace/path_guard.h"

namespace kestry::importer {
namespace {

// Normalizing first brings a suffix to the end ("a.md/" to "a.md"); normalizing again drops a
// separator that stripping can leave behind ("a/.md" to "a/" to "a").
std::string without_md(std::string_view path) {
  return normalized_source_path(db::strip_md_suffixes(normalized_source_path(path)));
}

// An empty root, or an id that does not resolve to a path under it, counts as no file, so the
// database row alone decides then.
bool has_markdown_file(const std::string& root, const std::string& id,
                       workspace::TreeReads& reads) {
  if (root.empty()) return false;
  auto path = workspace::resolve_vault_path(root, id + ".md", reads);
  if (!path) return false;
  return reads.presence(*path) == workspace::TreeReads::Presence::kPresent;
}

}  // namespace

Result<std::string> imported_page_base(std::string_view relative_path,
                                       const std::optional<std::string>& target_subfolder) {
  std::string text = sanitize_utf8(relative_path);
  for (char& c : text)
    if (c == '\\') c = '/';
  // This must come before normalizing, which would resolve "a/../b" to "b" and hide the climb.
  if (has_parent_component(text))
    return fail("Skipping note with invalid traversal path: " + text);
  std::string id = without_md(text);
  if (target_subfolder) {
    if (has_parent_component(*target_subfolder))
      return fail("Skipping note due to invalid target subfolder traversal");
    const std::string folder = normalized_source_path(sanitize_utf8(*target_subfolder));
    if (!folder.empty()) id = id.empty() ? folder : folder + "/" + id;
  }
  // Checked on the joined id, so a data folder reached through the target subfolder is refused as
  // well.
  if (db::is_data_folder_page_id(id))
    return fail("Skipping note with invalid traversal path: " + text);
  return id;
}

db::DbResult<std::string> unique_page_id(db::StatementCache& cache, const std::string& root,
                                         std::string_view base_text) {
  workspace::FreshTreeReads reads;
  return unique_page_id(cache, root, base_text, reads);
}

db::DbResult<std::string> unique_page_id(db::StatementCache& cache, const std::string& root,
                                         std::string_view base_text,
                                         workspace::TreeReads& reads) {
  const std::string base = without_md(base_text);
  auto taken = [&](const std::string& id) -> db::DbResult<bool> {
    auto row = db::imported_page_exists(cache, id);
    if (!row) return row.error();
    return *row || has_markdown_file(root, id, reads);
  };
  auto first = taken(base);
  if (!first) return first.error();
  if (!*first) return base;
  // With "Notes/a" and "Notes/a (1)" taken, the result is "Notes/a (2)". A failed look-up ends the
  // search instead of counting as free.
  for (uint64_t n = 1;; ++n) {
    std::string candidate = base + " (" + std::to_string(n) + ")";
    auto used = taken(candidate);
    if (!used) return used.error();
    if (!*used) return candidate;
  }
}

}  // namespace kestry::importer
