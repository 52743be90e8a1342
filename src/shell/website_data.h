// The web view's caches on disk: WebKit's network cache ("Cache" in the web view's terms) and
// its compiled-script cache ("Code Cache"; WebKitGTK keeps none on disk, so that folder stays
// missing and adds 0), cleared through the website data manager.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/web_view_data.h"

namespace kestry::shell {

class WebKitWebViewData : public platform::WebViewData {
 public:
  // `cache_folder`: the base cache folder the manager was made with.
  WebKitWebViewData(WebKitWebsiteDataManager* manager, std::filesystem::path cache_folder)
      : manager_(manager), cache_folder_(std::move(cache_folder)) {}
  std::vector<std::filesystem::path> cache_folders() override;
  void clear_disk_cache() override;

 private:
  WebKitWebsiteDataManager* manager_;  // owned by the web view
  std::filesystem::path cache_folder_;
};

}  // namespace kestry::shell
