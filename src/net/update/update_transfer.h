// The update's two fetches: the manifest, and the package with progress. Both over the shared
// HTTPS client with our own redirect following (https, or http to a loopback IP literal), a
// connection time-out, a low-speed abort and a size cap, so a stalled or endless server cannot
// hold the download or fill the memory.
//
// Thread-safety: blocks; concurrent transfers share nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"

namespace kestry::net {

struct UpdateTransferLimits {
  std::chrono::seconds connect_timeout{20};
  long low_speed_bytes = 1024;  // a second, over the window
  std::chrono::seconds low_speed_window{30};
  uint64_t max_manifest_bytes = 1u << 20;
  uint64_t max_package_bytes = uint64_t{512} << 20;
  int max_redirects = 5;
  std::string ca_file;  // empty: the system's trust store
};

struct DownloadProgress {
  uint64_t downloaded_bytes = 0;
  std::optional<uint64_t> total_bytes;  // the announced length
  std::optional<uint32_t> percent;
};

// Null without a length; 0 for a length of 0; else the share rounded half away from zero and
// saturated to 32 bits.
std::optional<uint32_t> download_percent(uint64_t downloaded, std::optional<uint64_t> total);

Result<std::string> fetch_update_manifest(const std::string& url,
                                          const UpdateTransferLimits& limits);

// The package bytes; fails past `expected_size` or the cap, whichever is smaller, on a status
// outside 200-299 and on any transport error. `on_progress` sees every chunk.
Result<std::string> download_update_package(
    const std::string& url, uint64_t expected_size, const UpdateTransferLimits& limits,
    const std::function<void(const DownloadProgress&)>& on_progress);

}  // namespace kestry::net
