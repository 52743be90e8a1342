#include "workspace/markdown_mirror.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  return pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Temporary siblings of `target` whose writer is gone (a crash, a kill). Page writers hold the
// write lock, so none of this process's own is in flight.
void remove_left_over_temps(const fs::path& target) {
  std::error_code ec;
  const std::string name = target.filename().string();
  for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
    const std::string entry_name = entry.path().filename().string();
    const std::optional<long> owner = temp_sibling_owner(entry_name, name);
    if (!owner || (*owner != ::getpid() && process_is_running(*owner))) continue;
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
  remove_left_over_temps(*path);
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
