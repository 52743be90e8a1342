// What every archive reader decides about an entry before it reads anything: whether its name is
// safe and wanted, whether it is a folder, and which folders a scan reports for it.
//
// Thread-safety: pure functions.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "importer/archive_reader.h"

namespace kestry::importer {

// `unsafe` names leave the archive's root (see is_enclosed_name); `pass_over` names are macOS
// resource forks ("__MACOSX…") and names with a hidden component below the top level.
enum class EntryVerdict { take, pass_over, unsafe };

EntryVerdict judge_entry(const std::string& name);

// A directory entry, or a name ending in a separator (ZIP marks its folders so).
bool is_directory_entry(const ArchiveEntry& entry);

// The notice for an entry passed over because of its name.
std::string unsafe_notice(const std::string& name);

// A scan's folders for an entry named `name` (already in the reader's own form): the folder
// itself for a directory, else its parent; "/" separators, no trailing "/", nothing empty.
void add_entry_folders(std::set<std::string>& folders, std::string_view name, bool directory);

}  // namespace kestry::importer
