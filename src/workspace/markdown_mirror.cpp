#include "workspace/markdown_mirror.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "common/atomic_file.h"
#include "common/unique_fd.h"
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

// The files the mirrors replaced, let go on a thread of their own. Dropping the last link of a
// file frees its blocks, which costs a save more than all of its other file work (a few tenths
// of a millisecond on ext4, more while the disk is busy); a reference taken before the rename
// keeps the old file alive through it, and the worker drops it. The rename itself, and so what
// a crash can leave, is unchanged.
class ReplacedFiles {
 public:
  void let_go(UniqueFd file) {
    std::lock_guard lock(mutex_);
    // A worker that falls far behind is not waited for: the file is let go here.
    if (held_.size() >= kMostHeld) return;
    held_.push_back(std::move(file));
    if (!worker_.joinable()) worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
    wake_.notify_one();
  }

 private:
  static constexpr size_t kMostHeld = 256;

  void run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (wake_.wait(lock, stop, [this] { return !held_.empty(); })) {
      std::vector<UniqueFd> files = std::move(held_);
      held_.clear();
      lock.unlock();
      files.clear();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::vector<UniqueFd> held_;
  // Last: stopped and joined before the members its thread uses go (the files still held
  // then are let go with them).
  std::jthread worker_;
};

ReplacedFiles& replaced_files() {
  static ReplacedFiles instance;
  return instance;
}

}  // namespace

bool is_mirroring_on(const std::string& root) {
  return !db::may_vault_be_set_up(root) && get_markdown_mirroring_mode(root) != "none";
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
  // The file in place now, if any, held through the rename (a path reference: no read access
  // needed, and no device or pipe is opened).
  UniqueFd replaced(::open(target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  const bool placed = !rename_replace(temp_, target_);
  if (!placed) return false;
  temp_.clear();
  if (replaced.valid()) replaced_files().let_go(std::move(replaced));
  return true;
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
