// Web view data for tests: the cache folders a test names, and a count of the clears asked for.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/web_view_data.h"

namespace kestry::platform::fake {

class RecordingWebViewData : public WebViewData {
 public:
  std::vector<std::filesystem::path> folders;
  int clears = 0;

  std::vector<std::filesystem::path> cache_folders() override { return folders; }
  void clear_disk_cache() override { ++clears; }
};

}  // namespace kestry::platform::fake
