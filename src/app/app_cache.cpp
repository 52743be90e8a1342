/*
 * Adds up the cache folders' sizes, then asks the web view to clear its disk cache and returns the
 * sum. The sum must be taken first, because the clear removes what is being counted.
 */
#include "app/app_cache.h"

#include <system_error>

namespace kestry::app {

uint64_t folder_bytes(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // symlink_status does not follow links, so a folder that is itself a link counts as 0.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return 0;
  uint64_t total = 0;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // An error while advancing ends the walk, and the bytes counted so far are still returned.
    if (ec) break;
    auto status = it->symlink_status(ec);
    if (ec || !fs::is_regular_file(status)) continue;
    auto size = it->file_size(ec);
    if (!ec) total += size;
  }
  return total;
}

uint64_t cache_total(std::span<const std::filesystem::path> folders) {
  uint64_t total = 0;
  for (const auto& folder : folders) total += folder_bytes(folder);
  return total;
}

Result<Json> clear_app_cache(platform::WebViewData& data) {
  auto folders = data.cache_folders();
  uint64_t total = cache_total(folders);
  data.clear_disk_cache();
  return Json(total);
}

}  // namespace kestry::app
