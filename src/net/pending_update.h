// The downloaded, verified update waiting to be installed: at most one, in memory only. The
// update service fills and empties it; the shell creates it empty.
//
// Thread-safety: guarded by its own mutex.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "common/json.h"

namespace kestry::net {

struct DownloadedUpdate {
  Json descriptor;               // what the installer needs to know about the release
  std::vector<uint8_t> package;  // the package bytes, verified against the release signature
};

class PendingUpdate {
 public:
  void put(DownloadedUpdate update) {
    std::lock_guard lock(mutex_);
    update_ = std::move(update);
  }
  // Takes the update out, leaving none.
  std::optional<DownloadedUpdate> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(update_, std::nullopt);
  }
  bool has_update() const {
    std::lock_guard lock(mutex_);
    return update_.has_value();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<DownloadedUpdate> update_;
};

}  // namespace kestry::net
