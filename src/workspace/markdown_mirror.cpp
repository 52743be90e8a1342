#include "workspace/markdown_mirror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "db/vault_setup.h"
#include "workspace/mirroring_mode.h"
#include "workspace/path_guard.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

fs::path temp_sibling(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  return target.parent_path() / ("." + target.filename().string() + "." +
                                 std::to_string(::getpid()) + "." +
                                 std::to_string(counter.fetch_add(1)) + ".tmp");
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Replaces `target` by a rename from a temporary sibling; an existing file keeps its
// permission bits.
bool replace_file(const fs::path& target, std::string_view bytes) {
  mode_t mode = 0644;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  const fs::path temp = temp_sibling(target);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes) && ::fchmod(fd, mode) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<int64_t> modified_unix_ms(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  if (ms <= 0) return std::nullopt;
  return ms;
}

}  // namespace

bool is_mirroring_on(const std::string& root) {
  return !db::is_vault_set_up(root) && get_markdown_mirroring_mode(root) != "none";
}

std::optional<int64_t> write_mirror_file(const std::string& root, const std::string& id,
                                         std::string_view text) {
  auto path = resolve_vault_path(root, id + ".md");
  if (!path) return std::nullopt;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (!replace_file(*path, text)) return std::nullopt;
  return modified_unix_ms(*path);
}

}  // namespace kestry::workspace
