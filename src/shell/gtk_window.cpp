/*
 * Carries the main window from creation through staging and reveal to its destruction. Operations
 * open to other threads hop to the main thread and test `window_` there, because it may have
 * become null in the meantime. `staged_` marks the stretch in which GTK counts the window as
 * visible although the user cannot see it, so visibility and focus must take it into account.
 */
#include "shell/gtk_window.h"

#include "shell/main_thread.h"

namespace kestry::shell {

namespace {

// Far outside every monitor.
constexpr int kOffScreen = -32000;

}  // namespace

GtkMainWindow::GtkMainWindow(GtkApplication* application, const app::WindowOptions& options)
    : label_(options.label), options_(options) {
  window_ = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window_, options.title.c_str());
  gtk_window_set_decorated(window_, options.decorations);
  gtk_window_set_resizable(window_, options.resizable);
  gtk_window_set_default_size(window_, options.width, options.height);
  // The hint mask names just the minimum size, so GTK ignores the other, zeroed fields.
  GdkGeometry geometry{};
  geometry.min_width = options.min_width;
  geometry.min_height = options.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

void GtkMainWindow::stage() {
  if (!window_) return;
  // A window configured as visible skips the staging; it is placed first, so that it does not
  // appear elsewhere and then jump.
  if (options_.visible) {
    place();
    gtk_widget_show(GTK_WIDGET(window_));
    return;
  }
  staged_ = true;
  // All of this precedes the show call, since focus on map and the taskbar hint have to be in
  // force when the window is mapped.
  gtk_widget_set_opacity(GTK_WIDGET(window_), 0.0);
  gtk_window_set_skip_taskbar_hint(window_, TRUE);
  gtk_window_set_skip_pager_hint(window_, TRUE);
  gtk_window_set_accept_focus(window_, FALSE);
  gtk_window_set_focus_on_map(window_, FALSE);
  gtk_window_move(window_, kOffScreen, kOffScreen);
  gtk_widget_show(GTK_WIDGET(window_));
}

// Centres the window on the primary monitor's work area and maximises it as configured.
void GtkMainWindow::place() {
  if (!window_) return;
  if (options_.centred) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    // There may be no primary monitor, in which case the first one serves. Without any monitor the
    // window is not moved.
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
      monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
      GdkRectangle area;
      gdk_monitor_get_workarea(monitor, &area);
      int width = 0, height = 0;
      gtk_window_get_size(window_, &width, &height);
      // For a work area at (0, 30) of 1920 by 1050 and a window of 1200 by 800, this gives x = 0 +
      // 720 / 2 = 360 and y = 30 + 250 / 2 = 155.
      gtk_window_move(window_, area.x + (area.width - width) / 2,
                      area.y + (area.height - height) / 2);
    }
  }
  if (options_.maximized) gtk_window_maximize(window_);
}

void GtkMainWindow::show() {
  call_on_main([this] {
    if (!window_) return;
    // Clearing the flag makes this a single reveal: a later show leaves the window where the user
    // has put it.
    if (staged_) {
      staged_ = false;
      place();
      gtk_window_set_skip_taskbar_hint(window_, FALSE);
      gtk_window_set_skip_pager_hint(window_, FALSE);
      gtk_window_set_accept_focus(window_, TRUE);
      gtk_window_set_focus_on_map(window_, TRUE);
      // Comes after the move, so the window is still transparent while it travels from off-screen
      // to its place.
      gtk_widget_set_opacity(GTK_WIDGET(window_), 1.0);
    }
    gtk_widget_show(GTK_WIDGET(window_));
  });
}

void GtkMainWindow::hide() {
  call_on_main([this] {
    if (window_) gtk_widget_hide(GTK_WIDGET(window_));
  });
}

void GtkMainWindow::set_focus() {
  call_on_main([this] {
    // gtk_window_present would also show a hidden window, so these checks keep a focus request
    // from revealing one.
    if (window_ && !staged_ && gtk_widget_get_visible(GTK_WIDGET(window_)))
      gtk_window_present(window_);
  });
}

void GtkMainWindow::unminimize() {
  call_on_main([this] {
    if (window_) gtk_window_deiconify(window_);
  });
}

bool GtkMainWindow::is_visible() const {
  return call_on_main(
      [this] { return window_ && !staged_ && gtk_widget_get_visible(GTK_WIDGET(window_)); });
}

bool GtkMainWindow::is_minimized() const {
  // Goes by the flag last passed to `set_minimized`, not by a question to GTK.
  return call_on_main([this] { return window_ && minimized_; });
}

bool GtkMainWindow::is_maximized() const {
  return call_on_main([this] { return window_ && gtk_window_is_maximized(window_); });
}

bool GtkMainWindow::is_focused() const {
  return call_on_main([this] { return window_ && gtk_window_is_active(window_); });
}

platform::WindowState GtkMainWindow::state_within(std::chrono::milliseconds wait) const {
  struct Answer {
    bool focused, visible, minimized;
  };
  // One trip reads all three values, so they describe the same moment. If the main thread does not
  // answer within `wait`, the caller gets a default state instead of blocking on.
  auto answer = call_on_main_within(wait, [this] {
    const bool alive = window_ != nullptr;
    return Answer{alive && gtk_window_is_active(window_),
                  alive && !staged_ && gtk_widget_get_visible(GTK_WIDGET(window_)),
                  alive && minimized_};
  });
  if (!answer) return {};
  return {answer->focused, answer->visible, answer->minimized};
}

Status GtkMainWindow::set_title(std::string_view title) {
  // GTK needs a terminated string, which a string_view does not promise.
  std::string text(title);
  return call_on_main([this, text]() -> Status {
    if (!window_) return fail("window not found");
    gtk_window_set_title(window_, text.c_str());
    return {};
  });
}

void GtkMainWindow::mark_ui_ready() {
  call_on_main([this] {
    if (window_) g_object_set_data(G_OBJECT(window_), "KestryUIReady", GINT_TO_POINTER(1));
  });
}

void GtkMainWindow::close() {
  call_on_main([this] {
    // Acts like the user's close button, so a "delete-event" handler can still refuse; `destroy`
    // asks no one.
    if (window_) gtk_window_close(window_);
  });
}

void GtkMainWindow::destroy() {
  call_on_main([this] {
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  });
}

void GtkMainWindow::minimize() {
  if (window_) gtk_window_iconify(window_);
}

void GtkMainWindow::toggle_maximize() {
  if (!window_) return;
  // Asks GTK instead of keeping a flag, so maximising by the window manager counts too.
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

}  // namespace kestry::shell
