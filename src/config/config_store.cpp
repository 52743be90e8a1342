#include "config/config_store.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "common/atomic_file.h"
#include "config/config_loader.h"

namespace kestry::config {
namespace {

namespace fs = std::filesystem;

std::atomic<std::shared_ptr<const AppConfig>> g_current;
std::once_flag g_loaded;
// Held from reading the current record to the end of the file write.
std::mutex g_write_lock;

// Every save of the process uses this one name; the write lock keeps saves apart.
fs::path temp_path_for(const fs::path& target) {
  fs::path temp = target;
  temp.replace_extension(".tmp." + std::to_string(::getpid()));
  return temp;
}

Status write_config_file(const fs::path& target, const std::string& text) {
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);

  const fs::path temp = temp_path_for(target);
  if (auto failure = write_file_synced(temp, text)) {
    const char* what = "Failed to flush config temp file: ";
    if (failure->step == FileStep::open) what = "Failed to create config temp file: ";
    if (failure->step == FileStep::write) what = "Failed to write config temp file: ";
    return fail(what + describe_os_error(failure->code));
  }
  const std::error_code moved = rename_replace(temp, target);
  if (!moved) {
    // Best effort: the new file is in place; a folder that cannot be synced changes nothing
    // for the caller.
    (void)fsync_directory(target.parent_path());
    return {};
  }
  // The move failed: keep the settings on disk anyway, by writing the file in place.
  (void)write_file_synced(target, text);
  fs::remove(temp, ignored);
  return fail("Atomic file replace failed: " + describe_os_error(moved));
}

// Publishes and writes; the caller holds g_write_lock.
Status publish_and_write(std::shared_ptr<const AppConfig> record) {
  g_current.store(record);
  return write_config_file(app_config_path(), write_app_config_pretty(*record));
}

}  // namespace

fs::path app_config_path() { return app_data_dir() / "kestry-config.json"; }

std::shared_ptr<const AppConfig> app_config_snapshot() {
  std::call_once(g_loaded, [] {
    g_current.store(std::make_shared<const AppConfig>(load_app_config(app_config_path())));
  });
  return g_current.load();
}

Result<std::shared_ptr<const AppConfig>> update_app_config(
    const std::function<void(AppConfig&)>& change) {
  std::lock_guard lock(g_write_lock);
  AppConfig next = *app_config_snapshot();
  change(next);
  auto record = std::make_shared<const AppConfig>(std::move(next));
  if (Status written = publish_and_write(record); !written) return written.error();
  return record;
}

Status save_app_config(const AppConfig& config) {
  std::lock_guard lock(g_write_lock);
  // Fill the cell first, so that a later first snapshot cannot load over this record.
  (void)app_config_snapshot();
  return publish_and_write(std::make_shared<const AppConfig>(config));
}

}  // namespace kestry::config
