// The main window over GTK: a frameless GtkApplicationWindow holding the web view.
//
// Until the reveal the window is staged: mapped, but transparent, off-screen, out of the
// taskbar and not taking the focus. A view whose window is not mapped runs no animation
// frames, and a page that waits for a frame before asking for the reveal would wait for the
// fallback. The first `show` puts the window in its place (centred, maximised as configured).
//
// Every operation may be called from any thread; it is carried out on the main thread (and
// queries wait for their answer there). After the window is destroyed every operation does
// nothing and every query answers false.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "app/app_context.h"
#include "platform/shell.h"

namespace kestry::shell {

class GtkMainWindow : public platform::Window {
 public:
  // Creates the window from the options; main thread only. `stage` maps it unseen at once.
  GtkMainWindow(GtkApplication* application, const app::WindowOptions& options);
  void stage();

  std::string label() const override { return label_; }
  void show() override;
  void hide() override;
  void set_focus() override;
  void unminimize() override;
  bool is_visible() const override;
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_focused() const override;
  platform::WindowState state_within(std::chrono::milliseconds wait) const override;
  Status set_title(std::string_view title) override;
  // Object data "KestryUIReady" = 1 on the GtkWindow.
  void mark_ui_ready() override;
  void close() override;
  void destroy() override;

  // Main thread only.
  GtkWindow* gtk_window() const { return window_; }
  bool destroyed() const { return window_ == nullptr; }
  void minimize();
  void toggle_maximize();
  // Called by the window's own "destroy" handler.
  void forget_window() { window_ = nullptr; }
  void set_minimized(bool minimized) { minimized_ = minimized; }

 private:
  void place();

  std::string label_;
  app::WindowOptions options_;
  GtkWindow* window_ = nullptr;  // owned by GTK; null once destroyed
  bool minimized_ = false;
  bool staged_ = false;
};

}  // namespace kestry::shell
