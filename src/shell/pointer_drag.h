// Moving and sizing the frameless window from the page: the page calls startDragging or
// startResizing on pointer-down in its drag and edge regions, and the window manager (or GDK,
// where there is none) takes over from the press that started it. Without a button held down
// there is nothing to follow and nothing happens.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "common/result.h"

namespace kestry::shell {

class PointerDrag {
 public:
  PointerDrag(GtkWindow* window, GtkWidget* view);

  Status start_move();
  // `edge`: "north", "south", "east", "west", "north-east", "north-west", "south-east",
  // "south-west". A window that covers its monitor offers no edges: nothing happens.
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
  bool covers_monitor() const;

  GtkWindow* window_;
  std::optional<Press> press_;
};

}  // namespace kestry::shell
