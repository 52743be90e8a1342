/*
 * Runs one background thread that tells the shell when the workspace changed. The notifier's
 * handler filters each notice and puts a signal in a channel; the thread waits on that channel,
 * gathers bursts, replays outside changes and emits the new tree. A process-wide slot holds the
 * notifier factory and the one live watcher, and its mutex orders starts and stops. The factory
 * must be installed before a watcher can start.
 */
#include "workspace/watcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "config/config_store.h"
#include "db/workspace_location.h"
#include "workspace/outside_replay.h"
#include "workspace/page_tree.h"
#include "workspace/watch_filter.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {
namespace {

using namespace std::chrono_literals;

// A pass runs after this long even without a signal, so outside changes are replayed even if the
// notifier reported nothing.
constexpr auto kQuietWake = 1500ms;
constexpr auto kDebounce = 300ms;

// Signals from the notifier's thread to the watcher's; closed when the notifier is dropped.
class SignalChannel {
 public:
  void send(bool signal) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // A false is queued as well: it asks for a pass without claiming that the tree changed.
    queue_.push_back(signal);
    ready_.notify_one();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  enum class Wait { signal, timeout, closed };
  // One signal, or why none came.
  Wait wait(std::chrono::milliseconds limit, bool& signal) {
    std::unique_lock lock(mutex_);
    // The condition covers a signal sent before the wait began as well as spurious wake-ups.
    if (!ready_.wait_for(lock, limit, [&] { return closed_ || !queue_.empty(); }))
      return Wait::timeout;
    // Closing wins over signals still queued, so stopping does not wait for them to be worked off.
    if (closed_) return Wait::closed;
    signal = queue_.front();
    queue_.pop_front();
    return Wait::signal;
  }
  // Every queued signal OR-ed into `signal`.
  void drain(bool& signal) {
    std::lock_guard lock(mutex_);
    // One true is enough: false, true, false gives true.
    for (bool queued : queue_) signal = signal || queued;
    queue_.clear();
  }
  // Sleeps for `pause` unless the channel closes first; false when closed.
  bool pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    // The condition looks at `closed_` alone, so signals arriving meanwhile do not cut the pause
    // short.
    return !ready_.wait_for(lock, pause, [&] { return closed_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<bool> queue_;
  bool closed_ = false;
};

// An unreadable database sends no tree at all: an empty one would show the user an empty
// workspace, and the next pass tries again.
void emit_workspace_changed(platform::Shell& shell, const std::string& root,
                            const ReplayOutcome& outcome) {
  auto tree = build_workspace_tree(root);
  if (!tree) {
    std::cout << "[watcher] The page tree could not be read: " << tree.message() << std::endl;
    return;
  }
  shell.emit("workspace-changed", workspace_changed_payload(root, std::move(*tree), outcome));
}

// One pass after a wait; false when the thread is to end.
bool run_pass(platform::Shell& shell, const std::string& root, bool signal) {
  if (!db::is_initialized_workspace_dir(root)) {
    std::cout << kWatcherLostLine << root << std::endl;
    emit_workspace_invalidated(shell, root);
    shell.emit("workspace-changed", workspace_lost_payload(root));
    // Ends the thread only; the `Watcher` stays in the slot until the next start or stop joins it.
    return false;
  }
  const ReplayOutcome outcome = replay_outside_changes(root);
  // After a timeout or a false signal, the tree is sent only if the replay applied something.
  if (signal || outcome.applied) emit_workspace_changed(shell, root, outcome);
  return true;
}

void run_workspace_watcher(SignalChannel& channel, platform::Shell& shell,
                           const std::string& root) {
  for (;;) {
    bool signal = false;
    switch (channel.wait(kQuietWake, signal)) {
      case SignalChannel::Wait::closed:
        return;
      case SignalChannel::Wait::timeout:
        break;
      case SignalChannel::Wait::signal:
        // Signals at 0, 100 and 200 ms lead to one pass at about 300 ms: the pause lets the burst
        // collect and the second drain takes it in. A signal after that drain stays queued for the
        // next round.
        channel.drain(signal);
        if (!channel.pause(kDebounce)) return;
        channel.drain(signal);
        break;
    }
    if (!run_pass(shell, root, signal)) return;
  }
}

// A live watcher: the notifier feeding the channel and the thread reading it. Dropping it
// stops the notifier first (no handler runs afterwards), then closes the channel and waits
// for the thread.
class Watcher {
 public:
  Watcher(std::shared_ptr<SignalChannel> channel, std::unique_ptr<platform::FileNotifier> notifier,
          std::thread thread)
      : channel_(std::move(channel)), notifier_(std::move(notifier)), thread_(std::move(thread)) {}
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  ~Watcher() {
    notifier_.reset();
    channel_->close();
    // Waits for a pass in progress, so the destructor must not run on the watcher's own thread,
    // which would be joining itself.
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::shared_ptr<SignalChannel> channel_;
  std::unique_ptr<platform::FileNotifier> notifier_;
  std::thread thread_;
};

struct Slot {
  std::mutex mutex;
  std::shared_ptr<platform::FileNotifierFactory> factory;
  std::unique_ptr<Watcher> watcher;
};

Slot& slot() {
  static Slot instance;
  return instance;
}

}  // namespace

void install_file_notifier_factory(std::shared_ptr<platform::FileNotifierFactory> factory) {
  std::lock_guard lock(slot().mutex);
  // A watcher already running keeps its notifier; the new factory serves the next start.
  slot().factory = std::move(factory);
}

Status start_workspace_watcher(platform::Shell& shell, const std::string& root) {
  std::lock_guard lock(slot().mutex);
  // The old watcher goes first, whatever follows: after a failed start, none is running.
  slot().watcher.reset();
  // A folder that is no workspace is not an error; the call succeeds with nothing watched.
  if (!db::is_initialized_workspace_dir(root)) return {};
  if (!slot().factory) return fail("File-change notification is not available");

  auto channel = std::make_shared<SignalChannel>();
  // Notices may arrive before the thread exists. The handler shares ownership of the channel, so
  // they wait in its queue.
  auto notifier = slot().factory->watch(
      root, [root](const std::string& path) { return is_unwatched_folder(root, path); },
      [channel, root](const platform::FileNotice& notice) {
        // Tests whether there is a signal, not its value, so a false is sent on too.
        if (auto signal = filter_watch_event(root, notice)) channel->send(*signal);
      });
  if (!notifier) return notifier.error();
  // The root is copied but the shell is held by reference, so the shell must outlive the watcher.
  std::thread thread([channel, &shell, root] { run_workspace_watcher(*channel, shell, root); });
  slot().watcher =
      std::make_unique<Watcher>(channel, std::move(notifier).value(), std::move(thread));
  return {};
}

void start_configured_workspace_watcher(platform::Shell& shell) {
  const auto workspace = config::app_config_snapshot()->workspace_path;
  if (workspace && is_configured_path_initialized(workspace, std::nullopt))
    (void)start_workspace_watcher(shell, without_trailing_separators(*workspace));
}

void stop_workspace_watcher() {
  std::lock_guard lock(slot().mutex);
  // Returns once the thread has ended, so this watcher emits nothing afterwards.
  slot().watcher.reset();
}

void emit_workspace_snapshot(platform::Shell& shell) {
  const auto workspace = config::app_config_snapshot()->workspace_path;
  if (!workspace) return;
  // Replays on the caller's thread, independent of the watcher and its slot.
  const ReplayOutcome outcome = replay_outside_changes(*workspace);
  if (!outcome.applied) return;
  emit_workspace_changed(shell, *workspace, outcome);
}

}  // namespace kestry::workspace
