// Markdown mirroring: beside its database row, each page can be kept as a readable Markdown
// file root/<id>.md. The row stays the source of truth, and the file never runs ahead of it.
//
// Mirroring is on for a workspace when no vault is set up for it (locked or not; metadata that
// cannot be read counts as a vault) and its mode
// (mirroring_mode.h) is anything but "none". A page writer writes the mirror in two halves
// around its commit: the text goes into a hidden temporary sibling ending in ".tmp"
// (common/atomic_file.h) before the commit, so that its modification time can be stamped on
// the row, and the file is renamed into place only after the commit; a commit that fails
// removes it. So a reader outside the program (an editor, a file-syncing service) never sees
// half a file, and a crash leaves at most a temporary file, which the first mirror write into
// its folder in a later process removes. The file is not flushed to the disk: the database holds the content.
//
// Thread-safety: callable from any thread; page writers call it under `workspace_write_lock`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestry::workspace {

bool is_mirroring_on(const std::string& root);

// A mirror file written to its temporary sibling and not yet in place; dropped unplaced, the
// temporary file is removed.
class PendingMirror {
 public:
  // Writes `text` for root/<id>.md (through the path guard; a refused path writes nothing),
  // creating missing parent folders; the first write into a folder in the process removes the
  // temporary files that processes now gone left there. Nothing when the file could not be written or its modification time cannot
  // be read or lies before 1970.
  static std::optional<PendingMirror> write(const std::string& root, const std::string& id,
                                            std::string_view text);

  PendingMirror(PendingMirror&& other) noexcept;
  PendingMirror& operator=(PendingMirror&& other) noexcept;
  ~PendingMirror();

  // The temporary file's modification time in Unix milliseconds; the rename keeps it.
  int64_t modified_ms() const { return modified_ms_; }
  // Renames the file into place; false when that failed (the temporary file is removed). The
  // file it replaces is freed on a thread of the process's own, not this one.
  bool put_in_place();

 private:
  PendingMirror(std::filesystem::path temp, std::filesystem::path target, int64_t modified_ms)
      : temp_(std::move(temp)), target_(std::move(target)), modified_ms_(modified_ms) {}
  std::filesystem::path temp_;
  std::filesystem::path target_;
  int64_t modified_ms_;
};

// Both halves at once, for writers with no commit to wait for: the file's modification time
// when it is in place, nothing otherwise.
std::optional<int64_t> write_mirror_file(const std::string& root, const std::string& id,
                                         std::string_view text);

}  // namespace kestry::workspace
