/*
 * Replaces, writes, removes and reads files through POSIX calls and returns failures as values. A
 * replace fills a new temporary file in the target's own folder, renames it over the target and
 * then, if asked, flushes the folder; this order is what keeps a half-written file out of the
 * target's place. Small owner objects close descriptors and delete the temporary file on early
 * returns. The operations that change or flush something first look for an injected test fault.
 * Threads share only the fault table and the counter for temporary names, both atomic.
 */
#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <utility>

#include "common/unicode.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

// Relies on `remove` being the last `FileStep` and on the values running from 0 without gaps:
// `remove` is 5, which gives 6 slots. A step added after it would index past the array.
constexpr std::size_t kStepCount = static_cast<std::size_t>(FileStep::remove) + 1;
std::array<std::atomic<int>, kStepCount> g_faults{};

// The injected errno for `step`, consumed, or 0.
int take_fault(FileStep step) {
  auto& slot = g_faults[static_cast<std::size_t>(step)];
  // The usual case costs one relaxed load and no write to shared memory.
  if (slot.load(std::memory_order_relaxed) == 0) return 0;
  // The exchange lets one thread alone take the fault; another that also saw it set gets 0 and
  // carries on.
  return slot.exchange(0);
}

std::error_code os_error(int errnum) { return {errnum, std::system_category()}; }

// Owns one descriptor, with -1 for none. A move leaves -1 behind, so a descriptor is closed once.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    // The inner exchange empties `other`, the outer one installs its descriptor and hands the old
    // one to `gone`, which closes it. With 5 here and 7 in `other`, this ends with 7 and closes 5.
    // A self-move keeps its descriptor, as `gone` then gets -1.
    UniqueFd gone(std::exchange(fd_, std::exchange(other.fd_, -1)));
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports the result; the descriptor is gone either way.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// Callers read errno after a failed open, so nothing that could change it may run between the loop
// and the return.
UniqueFd open_retrying(const fs::path& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

// Writes `bytes` whole, flushes them when `flush`, and closes. A failing close counts as a
// failed flush, or as a failed write when nothing was flushed.
std::optional<FileFailure> write_and_close(UniqueFd fd, std::string_view bytes, bool flush) {
  // `fd` is held by value, so each early return closes it.
  if (int e = take_fault(FileStep::write)) return FileFailure{FileStep::write, os_error(e)};
  while (!bytes.empty()) {
    ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileFailure{FileStep::write, os_error(errno)};
    }
    // A write may accept fewer bytes than offered: if 4,096 of 10,000 go out, the next round
    // offers the remaining 5,904.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  const FileStep closing = flush ? FileStep::sync : FileStep::write;
  if (flush) {
    if (int e = take_fault(FileStep::sync)) return FileFailure{FileStep::sync, os_error(e)};
    if (::fsync(fd.get()) != 0) return FileFailure{FileStep::sync, os_error(errno)};
  }
  // An interrupted close is not treated as a failure and is not retried, because `fd` has already
  // given up its descriptor.
  if (fd.close() != 0 && errno != EINTR) return FileFailure{closing, os_error(errno)};
  return std::nullopt;
}

std::int64_t nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileIdentity identity_of(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modified_ns = nanoseconds(st.st_mtim);
  // The change time also moves when a program rewrites a file and sets its modification time back,
  // so such a rewrite still shows.
  id.changed_ns = nanoseconds(st.st_ctim);
  return id;
}

// Removes the temporary file unless the rename has consumed it.
class TempFileGuard {
 public:
  explicit TempFileGuard(fs::path path) : path_(std::move(path)) {}
  ~TempFileGuard() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // Two guards on one path would both unlink it, and the second could hit a file created there
  // since.
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  // An empty path means there is nothing left to remove.
  void release() { path_.clear(); }

 private:
  fs::path path_;
};

// For "notes.txt" in process 4242 with the counter at 2 this gives ".notes.txt.4242.2.tmp".
// `temp_sibling_owner` parses this form, so the two must change together.
std::string temp_sibling_name(const fs::path& target) {
  static std::atomic<unsigned long> counter{0};
  return "." + target.filename().native() + "." + std::to_string(::getpid()) + "." +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

Error step_error(FileStep step, const fs::path& target, const std::error_code& code) {
  const std::string name = path_to_utf8(target);
  const char* what = "";
  // Without a default case, a compiler that warns about switches can point out a new step that has
  // no wording.
  switch (step) {
    case FileStep::open: what = "Failed to create temporary file for "; break;
    case FileStep::write: what = "Failed to write temporary file for "; break;
    case FileStep::sync: what = "Failed to flush temporary file for "; break;
    case FileStep::rename: what = "Failed to replace "; break;
    case FileStep::sync_directory: what = "Failed to flush the folder of "; break;
    case FileStep::remove: what = "Failed to remove "; break;
  }
  return fail(what + name + ": " + describe_os_error(code));
}

Status worded(const std::optional<FileFailure>& failure, const fs::path& target) {
  if (failure) return step_error(failure->step, target, failure->code);
  return {};
}

}  // namespace

// Works on `path` itself, without a temporary file, so a reader may see it empty or partly
// written.
std::optional<FileFailure> write_file_synced(const fs::path& path, std::string_view bytes) {
  if (int e = take_fault(FileStep::open)) return FileFailure{FileStep::open, os_error(e)};
  UniqueFd fd = open_retrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (!fd.valid()) return FileFailure{FileStep::open, os_error(errno)};
  return write_and_close(std::move(fd), bytes, /*flush=*/true);
}

std::error_code rename_replace(const fs::path& from, const fs::path& to) {
  if (int e = take_fault(FileStep::rename)) return os_error(e);
  if (::rename(from.c_str(), to.c_str()) != 0) return os_error(errno);
  return {};
}

std::error_code fsync_directory(const fs::path& dir) {
  if (int e = take_fault(FileStep::sync_directory)) return os_error(e);
  // A bare name such as "notes.txt" has an empty parent path, which stands for the current folder.
  UniqueFd fd = open_retrying(dir.empty() ? fs::path(".") : dir,
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (!fd.valid()) return os_error(errno);
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return os_error(errno);
  return {};
}

std::error_code remove_file_or_folder(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return {};
  // Asked only once an entry is known to exist, so removing a missing one leaves the fault armed.
  if (int e = take_fault(FileStep::remove)) return os_error(e);
  // The status is that of a link itself, so a link to a folder takes the other branch and the
  // folder's contents stay.
  if (fs::is_directory(status)) {
    fs::remove_all(path, ec);
  } else {
    fs::remove(path, ec);
  }
  return ec;
}

std::string describe_os_error(const std::error_code& code) {
  // Values from other categories are not errno numbers, so they are left out of the text.
  if (code.category() == std::system_category() || code.category() == std::generic_category())
    return code.message() + " (os error " + std::to_string(code.value()) + ")";
  return code.message();
}

std::optional<FileFailure> write_temp_sibling(const fs::path& target, std::string_view bytes,
                                              Flush flush, fs::path& temp_out) {
  // Staying in the target's folder keeps the later rename within one file system, which rename(2)
  // requires.
  const fs::path dir = target.parent_path();

  struct stat existing {};
  // Without an existing regular file there are no permissions to carry over, and the new file gets
  // 0666 less the umask.
  const bool keep_mode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

  if (int e = take_fault(FileStep::open)) return FileFailure{FileStep::open, os_error(e)};
  // The name is unique within the process; O_EXCL skips a stale file left by an earlier
  // process that had the same id, and never writes into somebody else's file.
  fs::path temp;
  UniqueFd fd;
  int open_errno = 0;
  // Each attempt takes a new counter value. Only a name that is already taken is worth another
  // try; other errors end the loop at once.
  for (int attempt = 0; attempt < 16 && !fd.valid(); ++attempt) {
    temp = dir / temp_sibling_name(target);
    fd = open_retrying(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    open_errno = fd.valid() ? 0 : errno;
    if (open_errno != 0 && open_errno != EEXIST) break;
  }
  if (!fd.valid()) return FileFailure{FileStep::open, os_error(open_errno)};
  // Set up only after the exclusive create succeeded, so it cannot delete a file that this call
  // did not make.
  TempFileGuard guard(temp);

  // Without this a file kept private (0600) would come back with the default permissions.
  if (keep_mode && ::fchmod(fd.get(), existing.st_mode & 07777) != 0)
    return FileFailure{FileStep::open, os_error(errno)};
  if (auto failure = write_and_close(std::move(fd), bytes, flush != Flush::nothing)) return failure;
  // From here the file belongs to the caller, who has to rename or remove it.
  guard.release();
  temp_out = std::move(temp);
  return std::nullopt;
}

std::optional<long> temp_sibling_owner(const std::string& name, const std::string& target_name) {
  const std::string prefix = "." + target_name + ".";
  if (!name.starts_with(prefix) || !name.ends_with(".tmp")) return std::nullopt;
  // The 4 is the length of ".tmp". For target "a" and name ".a.tmp" the two ends share a dot and
  // the length wraps; substr then yields "tmp", which has no dot and is rejected below.
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  const size_t dot = middle.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size()) return std::nullopt;
  const auto digits = [](std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // For "4242.2" both halves are digits and the owner is 4242. A further dot in the second half
  // fails the digit test. At most nine digits are accepted, so the largest id, 999999999, fits a
  // 32-bit long and `std::stol` cannot throw.
  if (!digits(std::string_view(middle).substr(0, dot)) ||
      !digits(std::string_view(middle).substr(dot + 1)) || dot > 9)
    return std::nullopt;
  return std::stol(middle.substr(0, dot));
}

std::optional<FileFailure> replace_file(const fs::path& target, std::string_view bytes,
                                        Flush flush) {
  fs::path temp;
  if (auto failure = write_temp_sibling(target, bytes, flush, temp)) return failure;
  // `write_temp_sibling` has let go of the file, so a new guard covers the rename.
  TempFileGuard guard(temp);
  if (auto ec = rename_replace(temp, target)) return FileFailure{FileStep::rename, ec};
  guard.release();
  // Has to follow the rename, since it is the renamed entry that the folder flush puts on disk;
  // the file's bytes were flushed before it.
  if (flush == Flush::file_and_folder) {
    if (auto ec = fsync_directory(target.parent_path()))
      return FileFailure{FileStep::sync_directory, ec};
  }
  return std::nullopt;
}

Status atomic_replace_file(const fs::path& target, std::string_view bytes) {
  return worded(replace_file(target, bytes, Flush::file_and_folder), target);
}

Status replace_file_unflushed(const fs::path& target, std::string_view bytes) {
  return worded(replace_file(target, bytes, Flush::nothing), target);
}

std::optional<FileIdentity> identify_file(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identity_of(st);
}

Result<std::optional<FileContents>> read_file_if_present(const fs::path& path) {
  UniqueFd fd = open_retrying(path, O_RDONLY | O_CLOEXEC, 0);
  if (!fd.valid()) {
    if (errno == ENOENT) return std::optional<FileContents>();
    return fail(describe_os_error(os_error(errno)));
  }
  struct stat st {};
  // Asks the open descriptor rather than the path, so the identity is that of the file being read
  // even if a replace lands meanwhile. Taken before the bytes, it also differs from a later
  // `identify_file` if the file is rewritten during the read.
  if (::fstat(fd.get(), &st) != 0) return fail(describe_os_error(os_error(errno)));
  // Opening a folder read-only succeeds, so it has to be refused here.
  if (S_ISDIR(st.st_mode)) return fail(describe_os_error(os_error(EISDIR)));

  FileContents read;
  read.identity = identity_of(st);
  // The size is only a hint for the allocation; the loop reads until the end of the file, so one
  // that has grown since is still read on.
  read.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(describe_os_error(os_error(errno)));
    }
    if (n == 0) break;
    read.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return std::optional<FileContents>(std::move(read));
}

void inject_file_fault_for_tests(FileStep step, int errnum) {
  // Replaces a fault at the same step that has not fired yet; they do not queue up.
  g_faults[static_cast<std::size_t>(step)].store(errnum);
}

void clear_file_faults_for_tests() {
  for (auto& slot : g_faults) slot.store(0);
}

}  // namespace kestry
