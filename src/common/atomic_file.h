// Files that must not tear: written whole to a temporary sibling, flushed to the disk, renamed
// over the target, and the rename itself flushed by syncing the folder.
//
//   if (auto s = atomic_replace_file(path, text); !s) return s.error();
//
// The lower-level steps are public for writers that word their own errors per step (the
// configuration store): `write_file_synced`, `rename_replace`, `fsync_directory`, with
// `describe_os_error` for the cause text.
//
// Fault injection for tests: `inject_file_fault_for_tests(step, errno)` makes the next operation
// at that step, in any thread, fail with that error without touching the disk. Each injected
// fault fires once; `clear_file_faults_for_tests` drops those that have not fired.
//
// Thread-safety: every function may be called from any thread. Concurrent `atomic_replace_file`
// calls on one target use distinct temporary files; the last rename wins.
#pragma once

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

// The cause text of an operating-system error: "No space left on device (os error 28)".
std::string describe_os_error(const std::error_code& code);

// Replaces `target` with `bytes` so that a reader or a crash sees either the old file or the new
// one, never a part. The temporary sibling "<name>.tmp.<pid>.<n>" is removed on every failure; an
// existing target's permission bits are kept. When only the final folder flush fails the target
// already holds the new bytes, but the error is still returned (they may not survive a crash).
Status atomic_replace_file(const std::filesystem::path& target, std::string_view bytes);

// See the top of this file. `errnum` is an errno value (EIO, ENOSPC ...); 0 removes the fault.
void inject_file_fault_for_tests(FileStep step, int errnum);
void clear_file_faults_for_tests();

}  // namespace kestry
