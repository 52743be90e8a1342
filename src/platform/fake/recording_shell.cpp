/*
 * Stands in for a desktop shell's windows and events by keeping flags and lists in memory. A
 * window operation locks that window's own mutex, changes its flags and appends its name to a list
 * that tests can read. RecordingShell holds the windows, passes events to a listener and keeps
 * them if told to. The shell may take a window's lock while holding its own; the window methods
 * here take only their own, and that order must stay so.
 */
#include "platform/fake/recording_shell.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kestry::platform::fake {

// Takes no lock itself: the caller must already hold mutex_.
void FakeWindow::record(const char* operation) { operations_.emplace_back(operation); }

void FakeWindow::show() {
  std::lock_guard lock(mutex_);
  visible_ = true;
  record("show");
}

void FakeWindow::hide() {
  std::lock_guard lock(mutex_);
  visible_ = false;
  focused_ = false;
  record("hide");
}

void FakeWindow::set_focus() {
  std::lock_guard lock(mutex_);
  // A hidden window does not gain focus, though the call is still recorded.
  focused_ = visible_;
  record("set_focus");
}

void FakeWindow::unminimize() {
  std::lock_guard lock(mutex_);
  minimized_ = false;
  record("unminimize");
}

bool FakeWindow::is_visible() const {
  std::lock_guard lock(mutex_);
  return visible_;
}

bool FakeWindow::is_minimized() const {
  std::lock_guard lock(mutex_);
  return minimized_;
}

bool FakeWindow::is_maximized() const {
  std::lock_guard lock(mutex_);
  return maximized_;
}

bool FakeWindow::is_focused() const {
  std::lock_guard lock(mutex_);
  return focused_;
}

Status FakeWindow::set_title(std::string_view title) {
  std::lock_guard lock(mutex_);
  title_ = std::string(title);
  record("set_title");
  return {};
}

std::string FakeWindow::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}

void FakeWindow::mark_ui_ready() {
  std::lock_guard lock(mutex_);
  record("mark_ui_ready");
}

void FakeWindow::close() {
  std::lock_guard lock(mutex_);
  // Only notes the request: the window keeps its visibility and can still be found by label until
  // destroy is called.
  closed_ = true;
  record("close");
}

void FakeWindow::destroy() {
  std::lock_guard lock(mutex_);
  destroyed_ = true;
  visible_ = false;
  focused_ = false;
  record("destroy");
}

// Changes the flag without recording an operation, as set_maximized does.
void FakeWindow::set_minimized(bool minimized) {
  std::lock_guard lock(mutex_);
  minimized_ = minimized;
}

void FakeWindow::set_maximized(bool maximized) {
  std::lock_guard lock(mutex_);
  maximized_ = maximized;
}

bool FakeWindow::is_closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool FakeWindow::is_destroyed() const {
  std::lock_guard lock(mutex_);
  return destroyed_;
}

std::vector<std::string> FakeWindow::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

RecordingShell::RecordingShell(const std::vector<std::string>& window_labels) {
  for (const auto& label : window_labels) windows_.push_back(std::make_shared<FakeWindow>(label));
}

void RecordingShell::emit(std::string_view event, const Json& payload) {
  std::lock_guard lock(mutex_);
  RecordedEvent recorded{std::string(event), payload};
  // The listener runs under the lock, so events reach it one at a time and other users of the lock
  // wait until it returns. It is called even when events are not kept.
  if (listener_) listener_(recorded);
  if (keep_events_) events_.push_back(std::move(recorded));
}

std::shared_ptr<Window> RecordingShell::window(std::string_view label) {
  return fake_window(label);
}

std::shared_ptr<FakeWindow> RecordingShell::fake_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  for (const auto& w : windows_) {
    // A destroyed window stays in windows_ but is no longer found, while pointers handed out
    // earlier remain valid.
    if (w->label() == label && !w->is_destroyed()) return w;
  }
  return nullptr;
}

std::vector<std::shared_ptr<Window>> RecordingShell::windows() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Window>> open;
  for (const auto& w : windows_) {
    if (!w->is_destroyed()) open.push_back(w);
  }
  return open;
}

void RecordingShell::exit(int code) {
  std::function<void(int)> handler;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that the handler runs with the lock released and may itself call the shell.
    handler = exit_handler_;
  }
  if (handler) handler(code);
  // _Exit runs no destructors or atexit handlers and need not flush streams, so stdout is flushed
  // first. A handler that returns does not keep the process alive.
  std::fflush(stdout);
  std::_Exit(code);
}

std::vector<RecordedEvent> RecordingShell::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void RecordingShell::set_event_listener(std::function<void(const RecordedEvent&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void RecordingShell::set_keep_events(bool keep) {
  std::lock_guard lock(mutex_);
  keep_events_ = keep;
}

void RecordingShell::set_exit_handler(std::function<void(int)> handler) {
  std::lock_guard lock(mutex_);
  exit_handler_ = std::move(handler);
}

}  // namespace kestry::platform::fake
