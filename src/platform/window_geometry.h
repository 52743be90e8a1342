// Whether a window covers its monitor: maximised, or a rectangle that contains the whole
// monitor (not only its work area). Such a window offers no resize edges.
#pragma once

#include <optional>

namespace kestry::platform {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// `monitor` or `window` absent: the query failed, and the answer is false unless maximised.
bool window_covers_monitor(bool maximized, std::optional<Rect> monitor, std::optional<Rect> window);

}  // namespace kestry::platform
