// How far this process has read or written each op-log file: a map from the file's path (the
// op-log directory joined with its name) to a byte count. For the device's own current file it
// is the size after this process's latest append, so that change detection can tell its own
// writes from other devices'; replay keeps there the offset up to which it consumed a file.
//
// Thread-safety: one map per process behind its own mutex, held only for one look-up or update.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestry::sync {

std::optional<std::uint64_t> oplog_read_position(const std::filesystem::path& file);
void set_oplog_read_position(const std::filesystem::path& file, std::uint64_t position);
void clear_oplog_read_positions();

}  // namespace kestry::sync
