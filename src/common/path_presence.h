// Quiet tests of what is at a path, for code that decides by them and treats every error as
// "not there".
//
// Thread-safety: read the file system only.
#pragma once

#include <filesystem>
#include <system_error>

namespace kestry {

// Anything exists at `path` itself: a file, a folder, or a link (even one that leads nowhere).
inline bool entry_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// `path` is a folder, or a link to one.
inline bool is_existing_directory(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace kestry
