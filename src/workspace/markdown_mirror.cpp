#include "workspace/markdown_mirror.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_set>
#include <system_error>

#include "common/atomic_file.h"
#include "db/vault_setup.h"
#include "workspace/mirroring_mode.h"
#include "workspace/path_guard.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

std::optional<int64_t> modified_unix_ms(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  if (ms <= 0) return std::nullopt;
  return ms;
}

bool process_is_running(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// ".<name>.<pid>.<n>.tmp": the process id of a temporary sibling, or nothing.
std::optional<long> temp_owner(const std::string& entry_name) {
  if (!entry_name.starts_with(".") || !entry_name.ends_with(".tmp")) return std::nullopt;
  const std::string stem = entry_name.substr(0, entry_name.size() - 4);
  const size_t counter_dot = stem.rfind('.');
  if (counter_dot == std::string::npos || counter_dot == 0) return std::nullopt;
  const size_t pid_dot = stem.rfind('.', counter_dot - 1);
  if (pid_dot == std::string::npos || pid_dot == 0) return std::nullopt;
  const std::string target = stem.substr(1, pid_dot - 1);
  return temp_sibling_owner(entry_name, target);
}

// Temporary files that writers now gone (a crash, a kill) left in the folder, removed by the
// first mirror write into it in this process: one listing per folder, not one per save. This
// process's own temporary files are never left behind (every failure removes its own).
void remove_left_over_temps(const fs::path& folder) {
  static std::mutex mutex;
  static std::unordered_set<std::string> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(folder.string()).second) return;
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::optional<long> owner = temp_owner(entry.path().filename().string());
    if (!owner || *owner == ::getpid() || process_is_running(*owner)) continue;
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

}  // namespace

bool is_mirroring_on(const std::string& root) {
  return !db::is_vault_set_up(root) && get_markdown_mirroring_mode(root) != "none";
}

std::optional<PendingMirror> PendingMirror::write(const std::string& root, const std::string& id,
                                                  std::string_view text) {
  auto path = resolve_vault_path(root, id + ".md");
  if (!path) return std::nullopt;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  remove_left_over_temps(path->parent_path());
  fs::path temp;
  if (write_temp_sibling(*path, text, Flush::nothing, temp)) return std::nullopt;
  PendingMirror pending(temp, *path, 0);
  const std::optional<int64_t> modified = modified_unix_ms(temp);
  if (!modified) return std::nullopt;
  pending.modified_ms_ = *modified;
  return pending;
}

PendingMirror::PendingMirror(PendingMirror&& other) noexcept
    : temp_(std::move(other.temp_)),
      target_(std::move(other.target_)),
      modified_ms_(other.modified_ms_) {
  other.temp_.clear();
}

PendingMirror& PendingMirror::operator=(PendingMirror&& other) noexcept {
  if (this == &other) return *this;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_ = std::move(other.temp_);
  target_ = std::move(other.target_);
  modified_ms_ = other.modified_ms_;
  other.temp_.clear();
  return *this;
}

PendingMirror::~PendingMirror() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool PendingMirror::put_in_place() {
  if (temp_.empty()) return false;
  const bool placed = !rename_replace(temp_, target_);
  if (placed) temp_.clear();
  return placed;
}

std::optional<int64_t> write_mirror_file(const std::string& root, const std::string& id,
                                         std::string_view text) {
  auto pending = PendingMirror::write(root, id, text);
  if (!pending) return std::nullopt;
  const int64_t modified = pending->modified_ms();
  if (!pending->put_in_place()) return std::nullopt;
  return modified;
}

}  // namespace kestry::workspace
