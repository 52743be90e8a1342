// A shell for tests: windows with scripted state that record every call, emitted events in
// order, and an exit that throws `ShellExited` so a test can see the status.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace kestry::test {

// Thrown by value from `exit`, so a test catches it by this type and compares `code` with the
// status it expects.
struct ShellExited {
  int code;
};

// The state is in public fields, so a test can put a window in any starting condition without
// leaving a trace in `calls`. Methods that act on the window add their word to `calls`; the
// getters add nothing.
class RecordingWindow : public platform::Window {
 public:
  explicit RecordingWindow(std::string label) : label_(std::move(label)) {}

  bool visible = false;
  bool minimized = false;
  // No method here changes this one; it holds whatever the test put in.
  bool maximized = false;
  bool focused = false;
  std::string title;
  std::vector<std::string> calls;

  std::string label() const override { return label_; }
  void show() override {
    calls.push_back("show");
    visible = true;
  }
  void hide() override {
    calls.push_back("hide");
    visible = false;
  }
  void set_focus() override {
    calls.push_back("focus");
    focused = true;
  }
  void unminimize() override {
    calls.push_back("unminimize");
    minimized = false;
  }
  bool is_visible() const override { return visible; }
  bool is_minimized() const override { return minimized; }
  bool is_maximized() const override { return maximized; }
  bool is_focused() const override { return focused; }
  Status set_title(std::string_view text) override {
    calls.push_back("title");
    title = text;
    return {};
  }
  void mark_ui_ready() override { calls.push_back("ready"); }
  // Closing and destroying leave only a record: the window keeps its state and the shell still
  // finds it by label.
  void close() override { calls.push_back("close"); }
  void destroy() override { calls.push_back("destroy"); }

 private:
  std::string label_;
};

class RecordingShell : public platform::Shell {
 public:
  std::vector<std::shared_ptr<RecordingWindow>> open_windows;
  std::vector<std::pair<std::string, Json>> events;
  int exits = 0;

  // The shell and the caller share the one window, so the test can read the calls made through
  // `window()`. With a repeated label, lookup returns the window added first.
  std::shared_ptr<RecordingWindow> add_window(const std::string& label) {
    auto window = std::make_shared<RecordingWindow>(label);
    open_windows.push_back(window);
    return window;
  }

  void emit(std::string_view event, const Json& payload) override {
    events.emplace_back(std::string(event), payload);
  }
  std::shared_ptr<platform::Window> window(std::string_view label) override {
    for (auto& w : open_windows) {
      if (w->label() == label) return w;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<platform::Window>> windows() override {
    return {open_windows.begin(), open_windows.end()};
  }
  [[noreturn]] void exit(int code) override {
    // Counted before the throw, so the count holds even if something on the way catches the
    // exception.
    ++exits;
    throw ShellExited{code};
  }
};

}  // namespace kestry::test
