/*
 * Checks when a window counts as covering its monitor, including when the window or monitor could
 * not be queried.
 */
#include "platform/window_geometry.h"

#include <gtest/gtest.h>

namespace kestry::platform {
namespace {

TEST(WindowCoversMonitor, MaximisedOrContainingTheWholeMonitor) {
  const Rect monitor{0, 0, 1920, 1080};
  struct Case {
    const char* name;
    bool maximized;
    std::optional<Rect> window;
    bool expected;
  };
  // Rectangles are x, y, width and height. The larger window runs from -8 to 1928 across and so
  // contains 0 to 1920; the work area reaches the bottom, 32 + 1048 = 1080, but misses the top.
  const Case cases[] = {
      {"maximised", true, Rect{100, 100, 400, 300}, true},
      {"sized to the monitor", false, Rect{0, 0, 1920, 1080}, true},
      {"larger than the monitor", false, Rect{-8, -8, 1936, 1096}, true},
      {"only the work area", false, Rect{0, 32, 1920, 1048}, false},
      {"normal window", false, Rect{100, 100, 800, 600}, false},
      {"one pixel short", false, Rect{0, 0, 1919, 1080}, false},
      {"window query failed", false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_covers_monitor(c.maximized, monitor, c.window), c.expected) << c.name;
  }
  EXPECT_FALSE(window_covers_monitor(false, std::nullopt, Rect{0, 0, 1920, 1080}));
  // Being maximised decides alone, with neither rectangle known.
  EXPECT_TRUE(window_covers_monitor(true, std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace kestry::platform
