// The web view's own data on disk: its cache folders, and the request to clear its disk cache.
// Both folders live under the application data folder.
//
// Thread-safety: called on the main thread.
#pragma once

#include <filesystem>
#include <vector>

namespace kestry::platform {

class WebViewData {
 public:
  virtual ~WebViewData() = default;
  // The network cache and the compiled-script cache, where the engine keeps them.
  virtual std::vector<std::filesystem::path> cache_folders() = 0;
  // Asks the engine to clear its disk cache; it finishes in the background.
  virtual void clear_disk_cache() = 0;
};

}  // namespace kestry::platform
