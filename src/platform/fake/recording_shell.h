// A desktop shell without windows on screen, for the headless host and the tests: it records
// every event in the order of the `emit` calls and keeps the state of its fake windows.
//
// Thread-safety: every member may be called from any thread. The event listener is called
// inside `emit`, under the shell's lock, so it sees the events in the order of the calls.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "platform/shell.h"

namespace kestry::platform::fake {

struct RecordedEvent {
  std::string name;
  Json payload;
};

// A window that remembers what was done to it. It starts hidden, not minimised, not focused.
class FakeWindow final : public Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  std::string label() const override { return label_; }
  void show() override;
  void hide() override;
  void set_focus() override;
  void unminimize() override;
  bool is_visible() const override;
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_focused() const override;
  Status set_title(std::string_view title) override;
  void mark_ui_ready() override;
  void close() override;
  void destroy() override;

  // Test controls and inspection.
  void set_minimized(bool minimized);
  void set_maximized(bool maximized);
  bool is_closed() const;
  bool is_destroyed() const;
  std::string title() const;
  // The operations called on the window in order: "show", "hide", "set_focus", ...
  std::vector<std::string> operations() const;

 private:
  void record(const char* operation);

  const std::string label_;
  mutable std::mutex mutex_;
  bool visible_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool focused_ = false;
  bool closed_ = false;
  bool destroyed_ = false;
  std::string title_;
  std::vector<std::string> operations_;
};

class RecordingShell final : public Shell {
 public:
  // One fake window per label; the program's only window is "main".
  explicit RecordingShell(const std::vector<std::string>& window_labels = {"main"});

  void emit(std::string_view event, const Json& payload) override;
  std::shared_ptr<Window> window(std::string_view label) override;
  std::vector<std::shared_ptr<Window>> windows() override;
  // Calls the exit handler (when set), flushes standard output and ends the process.
  [[noreturn]] void exit(int code) override;

  std::vector<RecordedEvent> events() const;
  std::shared_ptr<FakeWindow> fake_window(std::string_view label) const;
  void set_event_listener(std::function<void(const RecordedEvent&)> listener);
  // Whether `events()` keeps what was emitted (on by default; a long-running host that only
  // listens turns it off).
  void set_keep_events(bool keep);
  void set_exit_handler(std::function<void(int)> handler);

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<FakeWindow>> windows_;
  std::vector<RecordedEvent> events_;
  bool keep_events_ = true;
  std::function<void(const RecordedEvent&)> listener_;
  std::function<void(int)> exit_handler_;
};

}  // namespace kestry::platform::fake
