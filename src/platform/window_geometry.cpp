/*
 * Compares the four edges of two rectangles once the maximised flag leaves the question open.
 */
#include "platform/window_geometry.h"

namespace kestry::platform {

bool window_covers_monitor(bool maximized, std::optional<Rect> monitor,
                           std::optional<Rect> window) {
  if (maximized) return true;
  if (!monitor || !window) return false;
  // Equal edges count: a 1920-wide monitor at x 1920 needs a right edge of 3840.
  return window->x <= monitor->x && window->y <= monitor->y &&
         window->x + window->width >= monitor->x + monitor->width &&
         window->y + window->height >= monitor->y + monitor->height;
}

}  // namespace kestry::platform
