/*
 * Turns the op-log files of a workspace from plain to sealed form or back. Both public calls share
 * one loop that lists the files, rewrites each under its lock and gathers the names of those that
 * failed into one error. The new bytes are worked out in memory by `rewritten_oplog`, which
 * touches no file, and reach the disk through a temporary sibling and a rename. The read positions
 * are dropped last, once the files have their new layout.
 */
#include "sync/oplog_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "common/unicode.h"
#include "common/unique_fd.h"
#include "sync/oplog_format.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_read_positions.h"

namespace kestry::sync {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_all(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // What was read before the error is dropped as well: a partial copy put in place of the file
    // would lose the entries after it.
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// A temporary name without ".oplog", so that neither replay nor change detection takes it for
// a log while it is being written.
fs::path temporary_beside(const fs::path& file) {
  // With the process id, the counter keeps the names of two threads or two processes apart.
  static std::atomic<unsigned> counter{0};
  return file.parent_path() /
         (".rewrite." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp");
}

// Whether any frame of `bytes` is sealed and did not open.
bool holds_unopened_sealed_frame(std::string_view bytes, const FrameScan& scan) {
  const std::size_t flag_at = kFrameMagic.size();
  for (const auto& frame : scan.frames) {
    // The size is tested before the flag byte is read, since a frame no longer than the magic has
    // none.
    if (!frame.entry && frame.size > flag_at &&
        static_cast<std::uint8_t>(bytes[frame.offset + flag_at]) == kFrameSealed) {
      return true;
    }
  }
  return false;
}

// False when the file could not be rewritten, or a frame in it stays sealed after a rewrite to
// the plain form.
bool rewrite_file(const fs::path& file, FrameKey key, RewriteForm form) {
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  int locked;
  do {
    locked = ::flock(fd.get(), LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) return false;
  // Read only once the lock is held, so an append by a writer that takes this lock cannot fall
  // between the read and the rename.
  const auto bytes = read_all(fd.get());
  if (!bytes) return false;
  const auto rewritten = rewritten_oplog(*bytes, key, form);
  if (rewritten) {
    const fs::path temporary = temporary_beside(file);
    // Both calls give a true value on failure, so a failed write never gets as far as the rename
    // and the old file stays in place.
    if (!write_file_synced(temporary, *rewritten) && !rename_replace(temporary, file)) {
      (void)fsync_directory(file.parent_path());
    } else {
      std::error_code ec;
      fs::remove(temporary, ec);
      return false;
    }
  }
  if (form == RewriteForm::sealed) return true;
  // The check looks at what the file holds now, which is the old bytes when no entry decoded and
  // nothing was replaced.
  const std::string_view now = rewritten ? *rewritten : *bytes;
  return !holds_unopened_sealed_frame(now, scan_oplog_frames(now, key));
}

Status rewrite_all(const fs::path& workspace, FrameKey key, RewriteForm form) {
  const fs::path directory = oplog_directory(workspace);
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) return {};
  // The paths are collected before the first rewrite, because rewriting adds and renames files in
  // the directory being listed.
  std::vector<fs::path> files;
  fs::directory_iterator it(directory, ec);
  if (!ec) {
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      std::error_code type_ec;
      if (!it->is_regular_file(type_ec)) continue;
      const std::string name = it->path().filename().string();
      if (is_valid_utf8(name) && is_oplog_name(name)) files.push_back(it->path());
    }
  }
  std::string left;
  for (const fs::path& file : files) {
    if (!rewrite_file(file, key, form)) {
      left += (left.empty() ? "" : ", ") + file.filename().string();
    }
  }
  // Sealed and plain frames differ in length, so a remembered offset would point into the middle
  // of some frame. This runs after failures too, as other files may have been replaced.
  clear_oplog_read_positions();
  if (left.empty()) return {};
  return fail("Op-log files not rewritten " +
              std::string(form == RewriteForm::plain ? "plain" : "sealed") + ": " + left);
}

}  // namespace

std::optional<std::string> rewritten_oplog(std::string_view bytes, FrameKey key, RewriteForm form) {
  const FrameScan scan = scan_oplog_frames(bytes, key);
  bool decoded = false;
  for (const auto& frame : scan.frames) decoded = decoded || frame.entry.has_value();
  if (!decoded) return std::nullopt;
  std::string out;
  // Room for one tag more per frame: 300 bytes in 3 frames reserve 348 with a 16-byte tag. It is
  // only an estimate, and the string grows if it falls short.
  out.reserve(bytes.size() + scan.frames.size() * kAesGcmTagSize);
  for (const auto& frame : scan.frames) {
    if (frame.entry) {
      auto encoded = form == RewriteForm::sealed ? encode_oplog_frame(*frame.entry, key)
                                                 : encode_oplog_frame(*frame.entry, {});
      // An entry that cannot be encoded falls through to the copy below and keeps its old bytes.
      if (encoded) {
        out += *encoded;
        continue;
      }
    }
    out += bytes.substr(frame.offset, frame.size);
  }
  out += bytes.substr(scan.consumed);
  return out;
}

Status encrypt_all_oplogs(const fs::path& workspace, std::span<const std::uint8_t> key) {
  return rewrite_all(workspace, key, RewriteForm::sealed);
}

Status decrypt_all_oplogs(const fs::path& workspace, FrameKey key) {
  return rewrite_all(workspace, key, RewriteForm::plain);
}

}  // namespace kestry::sync
