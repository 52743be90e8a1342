/*
 * Remembers the mouse button last pressed on the view, with its root position and time, and hands
 * that press to GTK when a move or resize is asked for. The press and release handlers keep this
 * one shared record, so a move asked for after the release succeeds without doing anything.
 */
#include "shell/pointer_drag.h"

#include <string>

#include "platform/window_geometry.h"

namespace kestry::shell {
namespace {

std::optional<GdkWindowEdge> edge_from_name(std::string_view name) {
  if (name == "north") return GDK_WINDOW_EDGE_NORTH;
  if (name == "south") return GDK_WINDOW_EDGE_SOUTH;
  if (name == "east") return GDK_WINDOW_EDGE_EAST;
  if (name == "west") return GDK_WINDOW_EDGE_WEST;
  if (name == "north-east") return GDK_WINDOW_EDGE_NORTH_EAST;
  if (name == "north-west") return GDK_WINDOW_EDGE_NORTH_WEST;
  if (name == "south-east") return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (name == "south-west") return GDK_WINDOW_EDGE_SOUTH_WEST;
  return std::nullopt;
}

}  // namespace

// The signal handlers keep a raw pointer to this object, so it must stay at the same address while
// the view can still send them events.
PointerDrag::PointerDrag(GtkWindow* window, GtkWidget* view) : window_(window) {
  gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_release), this);
}

gboolean PointerDrag::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto& drag = *static_cast<PointerDrag*>(self);
  // A double click also sends GDK_2BUTTON_PRESS through this signal; only plain presses are
  // recorded.
  if (event->type == GDK_BUTTON_PRESS) {
    drag.press_ = Press{event->button, event->x_root, event->y_root, event->time};
  }
  return FALSE;  // the page sees every press
}

// Any button's release clears the record, even when another button is still down.
gboolean PointerDrag::on_release(GtkWidget*, GdkEventButton*, gpointer self) {
  static_cast<PointerDrag*>(self)->press_.reset();
  return FALSE;
}

// A window not yet realized has no GdkWindow and counts as not covering. When GDK finds no
// monitor, monitor_rect stays empty and window_covers_monitor decides without it.
bool PointerDrag::covers_monitor() const {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk_window) return false;
  std::optional<platform::Rect> monitor_rect;
  if (GdkMonitor* monitor =
          gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window)) {
    GdkRectangle r;
    gdk_monitor_get_geometry(monitor, &r);
    monitor_rect = platform::Rect{r.x, r.y, r.width, r.height};
  }
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  return platform::window_covers_monitor(
      gtk_window_is_maximized(window_), monitor_rect,
      platform::Rect{frame.x, frame.y, frame.width, frame.height});
}

Status PointerDrag::start_move() {
  if (!press_) return {};
  gtk_window_begin_move_drag(window_, static_cast<gint>(press_->button),
                             static_cast<gint>(press_->x_root), static_cast<gint>(press_->y_root),
                             press_->time);
  return {};
}

Status PointerDrag::start_resize(std::string_view edge) {
  auto gdk_edge = edge_from_name(edge);
  // The name is checked first, so an unknown one fails even with no button held.
  if (!gdk_edge) return fail("Unknown window edge " + std::string(edge));
  if (!press_ || covers_monitor()) return {};
  gtk_window_begin_resize_drag(window_, *gdk_edge, static_cast<gint>(press_->button),
                               static_cast<gint>(press_->x_root), static_cast<gint>(press_->y_root),
                               press_->time);
  return {};
}

}  // namespace kestry::shell
