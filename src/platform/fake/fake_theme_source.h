// A theme source that answers what the test set.
#pragma once

#include "platform/theme.h"

namespace kestry::platform::fake {

class FakeThemeSource : public ThemeSource {
 public:
  std::optional<uint32_t> portal;
  std::optional<Theme> window;

  std::optional<uint32_t> portal_color_scheme() override { return portal; }
  std::optional<Theme> window_theme() override { return window; }
};

}  // namespace kestry::platform::fake
