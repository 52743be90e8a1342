/*
 * Judges archive entries by name and kind without reading their data, and gathers the folders they
 * stand for. Nothing is kept between calls; the folder set is the caller's, and being a set it
 * absorbs repeats.
 */
#include "importer/archive_entry_rules.h"

#include "importer/entry_names.h"
#include "importer/folder_source.h"
#include "importer/path_parts.h"

namespace kestry::importer {

EntryVerdict judge_entry(const std::string& name) {
  // Tested first, so a name that is both unsafe and hidden is reported as unsafe.
  if (!is_enclosed_name(name)) return EntryVerdict::unsafe;
  if (name.starts_with("__MACOSX") || name.find("/.") != std::string::npos)
    return EntryVerdict::pass_over;
  return EntryVerdict::take;
}

bool is_directory_entry(const ArchiveEntry& entry) {
  const std::string& name = entry.name();
  return entry.kind() == EntryKind::directory ||
         (!name.empty() && (name.back() == '/' || name.back() == '\\'));
}

std::string unsafe_notice(const std::string& name) {
  return "Skipping archive entry with an unsafe name: " + name;
}

void add_entry_folders(std::set<std::string>& folders, std::string_view name, bool directory) {
  // Only the nearest folder is added, not its ancestors: the directory "a/b/" adds "a/b" but not
  // "a".
  std::string folder(directory ? name : parent_part(name));
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  folder = forward_slashes(std::move(folder));
  if (!folder.empty()) folders.insert(std::move(folder));
}

}  // namespace kestry::importer
