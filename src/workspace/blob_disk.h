// The file steps of the blob store: whole reads together with the identity of the file read,
// replacing writes through the temporary sibling, and the per-process record of blob files
// whose content was checked against their name.
//
// The record lets a save that meets an image it has already checked skip reading and hashing
// it again. An entry holds only while the file is the one that was checked: same device, inode,
// size, modification and change times; a file replaced or rewritten in place behind our back
// (a file-syncing service, another program) is checked again.
//
// Thread-safety: every function may be called from any thread. Replacing writes are serialised
// within the process, because all writers of one file share its temporary name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kestry::workspace {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileRead {
  std::string bytes;
  FileIdentity identity;  // of the very file that was read
};

// The identity of the regular file at `path`, or nothing when there is none or it cannot be
// examined.
std::optional<FileIdentity> identify_file(const std::filesystem::path& path);

// Reads the whole file. Fails with the operating system's error text.
Result<FileRead> read_file_with_identity(const std::filesystem::path& path);

// Replaces the blob file `path` with `bytes`: "<name>.tmp" written and flushed, renamed over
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
