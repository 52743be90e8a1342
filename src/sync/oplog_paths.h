// Where the op-log files of a workspace live and how they are named.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestry::sync {

// The workspace joined with ".kestry" and "oplog"; nothing is created.
std::filesystem::path oplog_directory(const std::filesystem::path& workspace);

// "<device id>.oplog", the file the device appends to.
std::filesystem::path current_oplog_file(const std::filesystem::path& directory,
                                         std::string_view device_id);

// "<device id>_<seq>.oplog": the name a full current file moves to before the entry `seq`.
std::filesystem::path rotated_oplog_file(const std::filesystem::path& directory,
                                         std::string_view device_id, std::uint64_t seq);

// The device's own files, current or rotated.
bool is_own_oplog_name(std::string_view name, std::string_view device_id);

// Files that replay reads: a name holding ".oplog" anywhere (current, rotated, and copies a
// syncing service leaves with more text after the suffix).
bool is_oplog_name(std::string_view name);

}  // namespace kestry::sync
