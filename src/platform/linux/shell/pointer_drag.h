// Moving and sizing the frameless window from the page: the page calls startDragging or
// startResizing on pointer-down in its drag and edge regions, and the window manager takes
// over from the press that started it.
//
// Under automation the pointer events are synthesised inside GTK and never reach the window
// manager, so the window follows the view's pointer events itself until the button is
// released.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "common/result.h"

namespace kestry::platform::linux::shell {

class PointerDrag {
 public:
  PointerDrag(GtkWindow* window, GtkWidget* view, bool self_driven);

  Status start_move();
  // `edge`: "north", "south", "east", "west", "northEast", "northWest", "southEast",
  // "southWest". A window that covers its monitor offers no edges: nothing happens.
  Status start_resize(std::string_view edge);

 private:
  struct Press {
    guint button = 0;
    double x_root = 0;
    double y_root = 0;
    guint32 time = 0;
  };

  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  bool covers_monitor() const;

  GtkWindow* window_;
  bool self_driven_;
  std::optional<Press> press_;
  // A self-driven move: the window's and the pointer's position when it began.
  bool moving_ = false;
  int origin_x_ = 0;
  int origin_y_ = 0;
};

}  // namespace kestry::platform::linux::shell
