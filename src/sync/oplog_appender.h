// Appending one entry to this device's current op-log file.
//
// The frame is sealed with the vault's master key when the workspace's vault is set up; while
// it is set up but no key is held the append is refused, so nothing is written in clear that
// the vault is meant to seal. A full current file (4 MiB or more) is first moved aside under
// the name of the entry's seq.
//
// Two processes on one data folder share a device id and so the file: each append takes an
// advisory lock (`flock`) on it and writes the frame with one write; a write that fails or
// stops short is cut back to the size before it, so the file never ends in a torn frame of this
// process's making. The first append of a process to a file also cuts off a frame cut short at
// its end (a crash mid-write): fewer than 29 bytes left, or a length running past the end;
// whole frames, even ones that do not open or parse, are never touched.
//
// The appended frame stays locked in a `HeldAppend` until it is kept or cut off again, so that
// a caller can tie it to its database transaction: keep after the commit, cut when the commit
// fails. Dropping a held append without keeping it cuts it off.
//
// Thread-safety: callers serialise appends of one process (`workspace_write_lock`); the lock on
// the file serialises processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "common/result.h"
#include "common/unique_fd.h"
#include "sync/oplog_entry.h"

namespace kestry::sync {

class HeldAppend {
 public:
  HeldAppend() = default;  // nothing was appended
  HeldAppend(HeldAppend&& other) noexcept;
  HeldAppend& operator=(HeldAppend&& other) noexcept;
  HeldAppend(const HeldAppend&) = delete;
  HeldAppend& operator=(const HeldAppend&) = delete;
  ~HeldAppend();

  // The frame stays; the file is unlocked.
  void keep();
  // The frame is cut off again (only if the file still ends with it); the file is unlocked.
  void cut();

  bool appended() const { return fd_.valid(); }
  // The file and where the frame starts and ends in it.
  const std::filesystem::path& file() const { return file_; }
  std::uint64_t start() const { return start_; }
  std::uint64_t end() const { return end_; }

 private:
  friend Result<HeldAppend> append_oplog_entry_held(const std::optional<std::string>& workspace,
                                                    const OpLogEntry& entry);
  HeldAppend(UniqueFd fd, std::filesystem::path file, std::uint64_t start, std::uint64_t end)
      : fd_(std::move(fd)), file_(std::move(file)), start_(start), end_(end) {}

  UniqueFd fd_;  // closing it drops the lock
  std::filesystem::path file_;
  std::uint64_t start_ = 0;
  std::uint64_t end_ = 0;
};

// Nothing is written, and the answer is success, without a workspace path, with a blank one, or
// when the workspace has no ".kestry" folder. Errors: the encoder's, "Kestry vault is locked.
// Authentication required." while the vault is set up without a key, and "Failed to append to
// op-log <file>: <cause>" when the file cannot be opened, locked or written.
Result<HeldAppend> append_oplog_entry_held(const std::optional<std::string>& workspace,
                                           const OpLogEntry& entry);

// The same, kept at once.
Status append_oplog_entry(const std::optional<std::string>& workspace, const OpLogEntry& entry);

// Tests only: the next append writes at most `bytes` of its frame and then fails with EIO, as a
// full disk or a crash would leave it. Fires once; a negative value removes it.
void inject_short_append_for_tests(long long bytes);

}  // namespace kestry::sync
