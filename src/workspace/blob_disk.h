// The file steps of the blob store: replacing writes of blob files, and the per-process record
// of blob files whose content was checked against their name. Reads go through
// `read_file_if_present` (common/atomic_file.h), which also says which file it read.
//
// The record lets a save that meets an image it has already checked skip reading and hashing
// it again. An entry holds only while the file is the one that was checked: same device, inode,
// size, modification and change times; a file replaced or rewritten in place behind our back
// (a file-syncing service, another program) is checked again.
//
// Thread-safety: every function may be called from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/atomic_file.h"
#include "common/result.h"

namespace kestry::workspace {

// Replaces the blob file `path` with `bytes` through a temporary sibling, flushed, renamed over
// `path`, then (when `sync_folder`) the folder flushed. Returns the new file's identity, or the
// operating system's error text; the temporary file never stays behind after a failure. When
// only the folder flush fails the new file is in place but the error is still returned.
Result<FileIdentity> replace_blob_file(const std::filesystem::path& path, std::string_view bytes,
                                       bool sync_folder);

// Notes that the file at `path`, as identified, holds content that hashes to its name.
void remember_verified_blob(const std::filesystem::path& path, const FileIdentity& identity,
                            bool sealed);

// Whether the file at `path`, as identified now, was checked: its form (true = sealed) when it
// was, nothing when it was not or has changed since.
std::optional<bool> verified_blob_form(const std::filesystem::path& path,
                                       const FileIdentity& identity);

}  // namespace kestry::workspace
