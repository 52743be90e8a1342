/*
 * Finds the main window by its label to reveal, focus or title it, and turns window events into
 * efficiency mode changes, vault and shut-down calls, and messages for the page. A close request
 * only announces itself and sets a timed shut-down.
 */
#include "app/main_window.h"

#include <thread>

namespace kestry::app {

void reveal_main_window(platform::Shell& shell) {
  auto window = shell.window(kMainWindowLabel);
  if (!window) return;
  if (!window->is_visible()) window->show();
  window->set_focus();
}

void focus_main_window(platform::Shell& shell) {
  auto window = shell.window(kMainWindowLabel);
  if (!window) return;
  if (window->is_minimized()) window->unminimize();
  window->show();
  window->set_focus();
}

Result<Json> set_window_title(platform::Shell& shell, std::string_view title) {
  auto window = shell.window(kMainWindowLabel);
  if (!window) return fail("window not found");
  if (auto status = window->set_title(title); !status) return status.error();
  return Json(nullptr);
}

MainWindowEvents::MainWindowEvents(platform::Shell& shell, EfficiencyMode& efficiency,
                                   AppShutdown& shutdown, RunLater run_later)
    : shell_(shell),
      efficiency_(efficiency),
      shutdown_(shutdown),
      run_later_(std::move(run_later)) {}

void MainWindowEvents::handle(platform::Window& window, const WindowEvent& event) {
  // Handled before the label check, so a theme change is announced whichever window reports it.
  if (event.kind == WindowEventKind::theme_changed) {
    shell_.emit("kestry-theme-changed", Json(std::string(platform::theme_name(event.theme))));
    return;
  }
  if (window.label() != kMainWindowLabel) return;
  switch (event.kind) {
    case WindowEventKind::resized:
      efficiency_.apply(window.is_minimized());
      break;
    case WindowEventKind::close_requested:
      close_requested();
      break;
    case WindowEventKind::destroyed:
      if (!shutdown_.started()) shutdown_.vault().at_window_destroyed();
      break;
    case WindowEventKind::focus_gained:
      efficiency_.apply(false);
      if (focus_refresh_) std::thread(focus_refresh_).detach();
      break;
    case WindowEventKind::focus_lost:
      // A window that loses the focus without being minimised leaves the mode as it was.
      if (window.is_minimized()) efficiency_.apply(true);
      break;
    case WindowEventKind::moved:
    case WindowEventKind::theme_changed:
      break;
  }
}

void MainWindowEvents::close_requested() {
  // close_pending_ stays set once raised, so further requests during the grace period neither tell
  // the page again nor start a second timer.
  if (shutdown_.started() || close_pending_) return;
  close_pending_ = true;
  shell_.emit("kestry-close-requested", Json(nullptr));
  // The task captures this, so the object must still exist when the delay ends.
  run_later_(std::chrono::duration_cast<std::chrono::milliseconds>(kCloseRequestGrace),
             [this] { shutdown_.run(); });
}

}  // namespace kestry::app
