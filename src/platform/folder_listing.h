// The sub-folders of a folder, found in one read of its entries: the file system says which
// entries are folders, so a folder of a hundred thousand notes costs no look at each note.
//
// Thread-safety: reads the file system only; call from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestry::platform {

// The names of the entries of `dir` that are folders (a link to a folder is not), as the file
// system holds them, in no particular order. Nothing when `dir` cannot be listed; an entry that
// cannot be looked at is left out.
std::optional<std::vector<std::string>> list_subfolder_names(const std::filesystem::path& dir);

}  // namespace kestry::platform
