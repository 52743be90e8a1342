#include "workspace/blob_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "common/atomic_file.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

std::error_code os_error(int errnum) { return {errnum, std::system_category()}; }

std::int64_t nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileIdentity identity_of(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modified_ns = nanoseconds(st.st_mtim);
  id.changed_ns = nanoseconds(st.st_ctim);
  return id;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct VerifiedEntry {
  FileIdentity identity;
  bool sealed = false;
};

std::mutex g_verified_mutex;
std::unordered_map<std::string, VerifiedEntry> g_verified;

std::mutex g_write_mutex;

}  // namespace

std::optional<FileIdentity> identify_file(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identity_of(st);
}

Result<FileRead> read_file_with_identity(const fs::path& path) {
  int raw;
  do {
    raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return fail(describe_os_error(os_error(errno)));
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(describe_os_error(os_error(errno)));
  if (S_ISDIR(st.st_mode)) return fail(describe_os_error(os_error(EISDIR)));

  FileRead read;
  read.identity = identity_of(st);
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
  return read;
}

Result<FileIdentity> replace_blob_file(const fs::path& path, std::string_view bytes,
                                       bool sync_folder) {
  fs::path temp = path;
  temp += ".tmp";
  std::lock_guard lock(g_write_mutex);
  if (auto failure = write_file_synced(temp, bytes)) {
    ::unlink(temp.c_str());
    return fail(describe_os_error(failure->code));
  }
  if (auto ec = rename_replace(temp, path)) {
    ::unlink(temp.c_str());
    return fail(describe_os_error(ec));
  }
  if (sync_folder) {
    if (auto ec = fsync_directory(path.parent_path())) return fail(describe_os_error(ec));
  }
  auto identity = identify_file(path);
  if (!identity) return fail(describe_os_error(os_error(ENOENT)));
  return *identity;
}

void remember_verified_blob(const fs::path& path, const FileIdentity& identity, bool sealed) {
  std::lock_guard lock(g_verified_mutex);
  g_verified[path.native()] = VerifiedEntry{identity, sealed};
}

std::optional<bool> verified_blob_form(const fs::path& path, const FileIdentity& identity) {
  std::lock_guard lock(g_verified_mutex);
  auto it = g_verified.find(path.native());
  if (it == g_verified.end() || !(it->second.identity == identity)) return std::nullopt;
  return it->second.sealed;
}

}  // namespace kestry::workspace
