// The desktop shell as the core sees it: windows found by label, events to every page, and the
// end of the process. The program implements it over GTK and WebKitGTK, the headless host and
// the tests with a recording fake.
//
// Thread-safety: `emit` may be called from any thread; events reach the pages in the order of
// the calls. Window operations are posted to the main loop and may be called from any thread.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kestry::platform {

// The three states a window is asked about together; each is absent when no answer came.
struct WindowState {
  std::optional<bool> focused;
  std::optional<bool> visible;
  std::optional<bool> minimized;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void set_focus() = 0;
  virtual void unminimize() = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_focused() const = 0;
  // The three queries for a caller that must not wait longer than `wait` (a background loop at
  // shut-down, when the main loop may no longer run): what is not answered in time is absent.
  virtual WindowState state_within(std::chrono::milliseconds wait) const {
    return {is_focused(), is_visible(), is_minimized()};
  }
  virtual Status set_title(std::string_view title) = 0;
  // Marks the window as showing a front end that reported itself ready. Set once, never
  // cleared; nothing in the program acts on it.
  virtual void mark_ui_ready() = 0;
  // Asks the window to close; the shell holds a close request back for the page.
  virtual void close() = 0;
  // Destroys the window without a further close request.
  virtual void destroy() = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Sends `event` with `payload` to every page.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // The window with this label, or null.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  // Every open window.
  virtual std::vector<std::shared_ptr<Window>> windows() = 0;
  // Ends the process with `code` after flushing standard output; never returns.
  [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace kestry::platform
