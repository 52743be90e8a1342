// Whether the dynamic loader would find a shared library, answered from the file system alone:
// the library is never opened or loaded, so asking costs nothing and runs none of its code.
//
// Thread-safety: reads the environment and the file system; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace kestry::platform {

// The folders the loader searches, in its order: those of `ld_library_path` (the variable's
// value, ":"-separated, empty entries skipped), those listed by `ld_so_conf` and the files it
// includes, then the system's own library folders. Duplicates are kept out.
std::vector<std::filesystem::path> loader_search_folders(
    std::optional<std::string_view> ld_library_path, const std::filesystem::path& ld_so_conf);

// True when a file named `name` exists in one of the folders the loader searches for this
// process (LD_LIBRARY_PATH and /etc/ld.so.conf).
bool library_on_loader_path(std::string_view name);

}  // namespace kestry::platform
