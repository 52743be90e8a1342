// Files that must not tear: written whole to a temporary sibling and renamed over the target,
// so that a reader sees the old file or the new one, never a part of either.
//
//   if (auto s = atomic_replace_file(path, text); !s) return s.error();
//
// How much of a replace reaches the disk before it returns is the caller's choice (`Flush`):
// `atomic_replace_file` flushes the file and then its folder, so that a crash keeps the old
// file or the new one; `replace_file_unflushed` flushes nothing, for files that are rebuilt when
// lost (a crash may leave such a file empty, but a reader never sees half of one). Writers that
// word their own errors use `replace_file` and the lower-level steps: `write_file_synced`,
// `rename_replace`, `fsync_directory`, with `describe_os_error` for the cause text.
//
// Reads go through `read_file_if_present`, which tells a missing file (nothing) from one that
// cannot be read (an error), and says which file it read.
//
// Fault injection for tests: `inject_file_fault_for_tests(step, errno)` makes the next operation
// at that step, in any thread, fail with that error without touching the disk. Each injected
// fault fires once; `clear_file_faults_for_tests` drops those that have not fired.
//
// Thread-safety: every function may be called from any thread. Concurrent replaces of one target
// use distinct temporary files; the last rename wins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/result.h"

namespace kestry {

// The steps of writing a file, as named by a failure and aimed at by an injected fault.
enum class FileStep {
  open,            // create or truncate the file
  write,           // write the bytes
  sync,            // flush them to the disk and close (a failing close counts as a failed flush)
  rename,          // move the file over its target
  sync_directory,  // flush the folder that holds the renamed file
  remove,          // remove a file or a folder with all it holds (`remove_file_or_folder`)
};

// One failed file operation: the step that failed and the operating system's error.
struct FileFailure {
  FileStep step;
  std::error_code code;
};

// Creates or truncates `path`, writes `bytes` whole, flushes them to the disk and closes the file.
// Returns nothing on success. A file already created stays behind after a failed write or flush.
std::optional<FileFailure> write_file_synced(const std::filesystem::path& path,
                                             std::string_view bytes);

// Moves `from` over `to` in one step (rename(2)); `to` is replaced when it exists. Both must be
// on one file system. Returns an empty code on success.
std::error_code rename_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes the folder `dir` itself, so that a rename in it survives a crash. A file system that
// cannot sync folders (EINVAL) counts as success: nothing more can be done there.
std::error_code fsync_directory(const std::filesystem::path& dir);

// Removes the entry at `path` (a link itself, not its target), a folder with all it holds. A
// missing entry counts as removed. Returns an empty code on success.
std::error_code remove_file_or_folder(const std::filesystem::path& path);

// The cause text of an operating-system error: "No space left on device (os error 28)".
std::string describe_os_error(const std::error_code& code);

// What a replace flushes to the disk before it returns.
enum class Flush {
  file_and_folder,  // the file, and after the rename its folder: the replace survives a crash
  file,             // the file only; the caller flushes the folder once after several replaces
  nothing,          // neither: for files rebuilt when lost; a crash may leave the file empty
};

// Replaces `target` with `bytes` through the temporary sibling ".<name>.<pid>.<n>.tmp" (hidden,
// so that programs watching the folder pass it over), flushed as `flush` says. The temporary
// file is removed on every failure; an existing target's permission bits are kept. When only
// the final folder flush fails the target already holds the new bytes, but the failure is still
// returned (they may not survive a crash). Returns nothing on success.
std::optional<FileFailure> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                        Flush flush);

// The first half of `replace_file`, for a caller that puts the file in place later with
// `rename_replace` (after a database commit, say): `bytes` in a new temporary sibling of
// `target`, named as there, flushed when `flush` is not `Flush::nothing`. Sets `temp` to its
// path on success; on failure nothing is left behind.
std::optional<FileFailure> write_temp_sibling(const std::filesystem::path& target,
                                              std::string_view bytes, Flush flush,
                                              std::filesystem::path& temp);

// Whether `name` has the form of a temporary sibling of a file named `target_name`, and the
// process id it names.
std::optional<long> temp_sibling_owner(const std::string& name, const std::string& target_name);

// `replace_file` with `Flush::file_and_folder`, its failure worded as "Failed to <step> ... for
// <target>: <cause>".
Status atomic_replace_file(const std::filesystem::path& target, std::string_view bytes);

// `replace_file` with `Flush::nothing`, its failure worded as by `atomic_replace_file`.
Status replace_file_unflushed(const std::filesystem::path& target, std::string_view bytes);

// Who a file is: a replace gives a new inode, and a rewrite in place changes its size or times.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileContents {
  std::string bytes;
  FileIdentity identity;  // of the very file that was read
};

// The identity of the regular file at `path`, or nothing when there is none or it cannot be
// examined.
std::optional<FileIdentity> identify_file(const std::filesystem::path& path);

// The whole file at `path`; nothing when no file is there (ENOENT); otherwise the operating
// system's error text (a folder gives "Is a directory (os error 21)").
Result<std::optional<FileContents>> read_file_if_present(const std::filesystem::path& path);

// See the top of this file. `errnum` is an errno value (EIO, ENOSPC ...); 0 removes the fault.
void inject_file_fault_for_tests(FileStep step, int errnum);
void clear_file_faults_for_tests();

}  // namespace kestry
