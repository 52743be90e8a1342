// A file-change notifier driven by the test: `deliver` hands a notice to the handler of the
// live notifier, as the system's reader thread would, and a start can be made to fail.
//
// Thread-safety: callable from any thread; `deliver` calls the handler on the caller's thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_notifier.h"

namespace kestry::platform::fake {

class ScriptedFileNotifier final : public FileNotifierFactory {
 public:
  Result<std::unique_ptr<FileNotifier>> watch(const std::string& root, SkipFolder,
                                              FileNoticeHandler handler) override {
    std::lock_guard lock(state_->mutex);
    if (state_->next_failure) return fail(*std::exchange(state_->next_failure, std::nullopt));
    state_->root = root;
    state_->handler = std::move(handler);
    ++state_->generation;
    return std::unique_ptr<FileNotifier>(std::make_unique<Live>(state_, state_->generation));
  }

  // The next start fails with `message`.
  void fail_next_start(std::string message) {
    std::lock_guard lock(state_->mutex);
    state_->next_failure = std::move(message);
  }

  // False when no notifier is live.
  bool deliver(const FileNotice& notice) {
    FileNoticeHandler handler;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->handler) return false;
      handler = state_->handler;
    }
    handler(notice);
    return true;
  }

  bool live() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<bool>(state_->handler);
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::optional<std::string> next_failure;
    std::string root;
    FileNoticeHandler handler;
    int generation = 0;
  };

  class Live final : public FileNotifier {
   public:
    Live(std::shared_ptr<State> state, int generation)
        : state_(std::move(state)), generation_(generation) {}
    ~Live() override {
      std::lock_guard lock(state_->mutex);
      if (state_->generation == generation_) state_->handler = nullptr;
    }

   private:
    std::shared_ptr<State> state_;
    int generation_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace kestry::platform::fake
