// The main window's behaviour: the reveal, the focus on a second launch, the title, and what
// the program does for each window event.
//
// A close request from the window manager is held back by the shell: the page is told with
// "kestry-close-requested" so that it can flush its pending saves and call `close_app`; if it
// has not done so within `kCloseRequestGrace`, the shut-down runs by itself.
//
// Thread-safety: the handler runs on the main thread, one event at a time. The reveal may be
// called from any thread; the window calls it makes are carried out on the main thread.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "app/efficiency_mode.h"
#include "app/shutdown.h"
#include "common/json.h"
#include "common/result.h"
#include "platform/shell.h"
#include "platform/theme.h"

namespace kestry::app {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::chrono::seconds kCloseRequestGrace{5};

// Runs `task` on the main thread after `delay`.
using RunLater = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;

// Shows the main window if it is hidden, then gives it the focus. No main window: nothing.
void reveal_main_window(platform::Shell& shell);

// A second launch: the main window is unminimised, shown and focused.
void focus_main_window(platform::Shell& shell);

// Command body.
Result<Json> set_window_title(platform::Shell& shell, std::string_view title);

enum class WindowEventKind {
  resized,  // size or state changed, minimising included
  moved,
  close_requested,
  destroyed,
  focus_gained,
  focus_lost,
  theme_changed,
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::resized;
  platform::Theme theme = platform::Theme::light;  // for theme_changed
};

class MainWindowEvents {
 public:
  MainWindowEvents(platform::Shell& shell, EfficiencyMode& efficiency, AppShutdown& shutdown,
                   RunLater run_later);

  // Work started, on a thread of its own, whenever the main window gains the focus (the
  // workspace refresh). None by default.
  void set_focus_refresh(std::function<void()> refresh) { focus_refresh_ = std::move(refresh); }

  void handle(platform::Window& window, const WindowEvent& event);

 private:
  void close_requested();

  platform::Shell& shell_;
  EfficiencyMode& efficiency_;
  AppShutdown& shutdown_;
  RunLater run_later_;
  std::function<void()> focus_refresh_;
  bool close_pending_ = false;
};

}  // namespace kestry::app
