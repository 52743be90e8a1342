// A process-wide slot holding the current implementation of one neighbour's interface.
//
// The database layer reaches a few services of other subsystems (the vault's metadata, the
// in-memory holder, the sync ingest) through small interfaces. Each slot starts
// with the answer the database gives on its own; the owner installs its implementation at
// start-up, and tests install fakes. `get` hands out a shared reference, so an implementation
// replaced meanwhile stays alive for the caller that is using it.
//
// Thread-safety: get and install may be called from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace kestry::db {

template <class Interface>
class SeamSlot {
 public:
  explicit SeamSlot(std::shared_ptr<Interface> fallback)
      : fallback_(fallback), current_(std::move(fallback)) {}

  std::shared_ptr<Interface> get() const {
    std::lock_guard lock(mutex_);
    return current_;
  }
  // nullptr puts the fallback back.
  void install(std::shared_ptr<Interface> implementation) {
    std::lock_guard lock(mutex_);
    current_ = implementation ? std::move(implementation) : fallback_;
  }

 private:
  mutable std::mutex mutex_;
  const std::shared_ptr<Interface> fallback_;
  std::shared_ptr<Interface> current_;
};

}  // namespace kestry::db
