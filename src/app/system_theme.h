// The system theme rule: the desktop's stated preference decides; without one, the window's
// own theme; when even that is unknown, dark.
//
// The portal's "color-scheme" plays the part of a "use light theme" value: 1 (prefer dark)
// reads as 0, 2 (prefer light) as 1. A portal that answers 0 (no preference), any other
// number or nothing at all counts as no stated preference.
#pragma once

#include <cstdint>
#include <optional>

#include "common/json.h"
#include "common/result.h"
#include "platform/theme.h"

namespace kestry::app {

platform::Theme read_system_theme(std::optional<uint32_t> portal_color_scheme,
                                  std::optional<platform::Theme> window_theme);

// Command body: "dark" or "light".
Result<Json> get_system_theme(platform::ThemeSource& source);

}  // namespace kestry::app
