/*
 * Settles the theme from the portal's number, then the window's theme, and spots dark variants by
 * name; it holds no state.
 */
#include "platform/theme.h"

#include <cctype>

namespace kestry::platform {
namespace {

// The "use light theme" value the portal's answer stands for; absent without a preference.
std::optional<uint32_t> light_theme_value(std::optional<uint32_t> color_scheme) {
  if (color_scheme == 1u) return 0u;
  if (color_scheme == 2u) return 1u;
  return std::nullopt;
}

}  // namespace

Theme read_system_theme(std::optional<uint32_t> portal_color_scheme,
                        std::optional<Theme> window_theme) {
  if (auto light = light_theme_value(portal_color_scheme)) {
    // A value here is 0 or 1: portal 1 gives dark, portal 2 light.
    return *light != 1 ? Theme::dark : Theme::light;
  }
  return window_theme.value_or(Theme::dark);
}

bool is_dark_theme_name(std::string_view name) {
  constexpr std::string_view kDark = "dark";
  if (name.size() < kDark.size()) return false;
  // Keeps name[i + k] inside the name: "Yaru:dark" has nine characters, so i ends at 5.
  for (size_t i = 0; i + kDark.size() <= name.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < kDark.size() && match; ++k) {
      // `tolower` is undefined for negative values, which non-ASCII bytes can be as plain char.
      match = std::tolower(static_cast<unsigned char>(name[i + k])) == kDark[k];
    }
    if (match) return true;
  }
  return false;
}

}  // namespace kestry::platform
