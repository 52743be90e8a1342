#include "sync/oplog_appender.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/atomic_file.h"
#include "common/unicode.h"
#include "common/unique_fd.h"
#include "db/master_key_cell.h"
#include "db/vault_setup.h"
#include "sync/oplog_format.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_read_positions.h"
#include "sync/oplog_seq.h"

namespace kestry::sync {
namespace fs = std::filesystem;

namespace {

std::atomic<long long> short_append{-1};

Error append_failed(const fs::path& file, int errnum) {
  return fail("Failed to append to op-log " + path_to_utf8(file) + ": " +
              describe_os_error(std::error_code(errnum, std::generic_category())));
}

std::optional<std::uint64_t> size_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool same_file(int fd, const fs::path& path) {
  struct stat open_st {
  }, path_st{};
  return ::fstat(fd, &open_st) == 0 && ::stat(path.c_str(), &path_st) == 0 &&
         open_st.st_dev == path_st.st_dev && open_st.st_ino == path_st.st_ino;
}

// The current file, open and locked. A file that another process moved aside while this one
// waited for the lock is let go and the new current file taken instead.
Result<UniqueFd> open_locked(const fs::path& file) {
  for (;;) {
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.get() < 0) return append_failed(file, errno);
    int locked;
    do {
      locked = ::flock(fd.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return append_failed(file, errno);
    if (same_file(fd.get(), file)) return fd;
  }
}

bool read_exact(int fd, std::uint64_t offset, char* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Where a frame cut short starts at the end of the file, found from the headers alone; nothing
// when the file ends after a whole frame or reading stops at something that is not a short tail
// (a bad magic, an oversized length), which is left for readers to judge.
std::optional<std::uint64_t> torn_tail(int fd, std::uint64_t size) {
  std::uint64_t position = 0;
  char header[kFrameHeaderSize];
  while (position < size) {
    if (size - position < kFrameHeaderSize) return position;
    if (!read_exact(fd, position, header, sizeof header)) return std::nullopt;
    const auto fields = read_frame_header(std::string_view(header, sizeof header));
    if (!fields) return std::nullopt;
    if (fields->length > size - position - kFrameHeaderSize) return position;
    position += kFrameHeaderSize + fields->length;
  }
  return std::nullopt;
}

// Files this process has appended to; the torn-tail check runs before the first append only.
bool first_append_to(const fs::path& file) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  std::lock_guard lock(mutex);
  return seen.insert(file.string()).second;
}

bool has_data_folder(const std::optional<std::string>& workspace) {
  if (!workspace || trim_unicode_view(*workspace).empty()) return false;
  std::error_code ec;
  return fs::is_directory(fs::path(*workspace) / ".kestry", ec);
}

// Writes the frame with one write; anything short of the whole frame is an error.
int write_frame(int fd, std::string_view frame) {
  std::size_t limit = frame.size();
  const long long injected = short_append.exchange(-1);
  if (injected >= 0) limit = std::min<std::size_t>(limit, static_cast<std::size_t>(injected));
  ssize_t written;
  do {
    written = ::write(fd, frame.data(), limit);
  } while (written < 0 && errno == EINTR);
  if (written < 0) return errno;
  if (static_cast<std::size_t>(written) != frame.size()) return injected >= 0 ? EIO : ENOSPC;
  return 0;
}

}  // namespace

HeldAppend::HeldAppend(HeldAppend&& other) noexcept
    : fd_(std::move(other.fd_)),
      file_(std::move(other.file_)),
      start_(other.start_),
      end_(other.end_) {}

HeldAppend& HeldAppend::operator=(HeldAppend&& other) noexcept {
  if (this != &other) {
    cut();
    fd_ = std::move(other.fd_);
    file_ = std::move(other.file_);
    start_ = other.start_;
    end_ = other.end_;
  }
  return *this;
}

HeldAppend::~HeldAppend() { cut(); }

void HeldAppend::keep() { fd_.reset(); }

void HeldAppend::cut() {
  if (!fd_.valid()) return;
  // Only what this append added: the lock has kept every other writer out since.
  if (size_of(fd_.get()) == end_ && ::ftruncate(fd_.get(), static_cast<off_t>(start_)) == 0) {
    set_oplog_read_position(file_, start_);
  }
  fd_.reset();
}

Result<HeldAppend> append_oplog_entry_held(const std::optional<std::string>& workspace,
                                           const OpLogEntry& entry) {
  if (!has_data_folder(workspace)) return HeldAppend();
  const fs::path directory = oplog_directory(fs::path(*workspace));
  std::error_code ec;
  fs::create_directories(directory, ec);
  const fs::path file = current_oplog_file(directory, entry.device_id);

  std::optional<SecretBytes> key;
  if (db::is_vault_set_up(workspace)) {
    key = db::get_active_master_key();
    if (!key) return fail("Kestry vault is locked. Authentication required.");
  }
  auto frame = key ? encode_oplog_frame(entry, key->span()) : encode_oplog_frame(entry, {});
  key.reset();
  if (!frame) return frame.error();

  auto opened = open_locked(file);
  if (!opened) return opened.error();
  UniqueFd fd = std::move(*opened);
  auto size = size_of(fd.get());
  if (!size) return append_failed(file, errno);
  // Before rotating, so that a full file moved aside never ends in a torn frame.
  if (first_append_to(file)) {
    if (const auto tail = torn_tail(fd.get(), *size)) {
      if (::ftruncate(fd.get(), static_cast<off_t>(*tail)) == 0) size = *tail;
    }
  }
  if (*size >= kOplogRotationSize) {
    const fs::path rotated = rotated_oplog_file(directory, entry.device_id, entry.seq);
    if (::rename(file.c_str(), rotated.c_str()) == 0) {
      UniqueFd moved = std::move(fd);  // unlocked when it closes, after the new file is locked
      auto reopened = open_locked(file);
      if (!reopened) return reopened.error();
      fd = std::move(*reopened);
      size = size_of(fd.get());
      if (!size) return append_failed(file, errno);
    }
  }
  if (const int error = write_frame(fd.get(), *frame); error != 0) {
    (void)::ftruncate(fd.get(), static_cast<off_t>(*size));
    return append_failed(file, error);
  }
  const std::uint64_t end = *size + frame->size();
  set_oplog_read_position(file, end);
  note_own_seq(directory, entry.device_id, entry.seq);
  return HeldAppend(std::move(fd), file, *size, end);
}

Status append_oplog_entry(const std::optional<std::string>& workspace, const OpLogEntry& entry) {
  auto held = append_oplog_entry_held(workspace, entry);
  if (!held) return held.error();
  held->keep();
  return {};
}

void inject_short_append_for_tests(long long bytes) { short_append = bytes; }

}  // namespace kestry::sync
