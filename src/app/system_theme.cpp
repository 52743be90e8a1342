#include "app/system_theme.h"

namespace kestry::app {
namespace {

// The "use light theme" value the portal's answer stands for; absent without a preference.
std::optional<uint32_t> light_theme_value(std::optional<uint32_t> color_scheme) {
  if (color_scheme == 1u) return 0u;
  if (color_scheme == 2u) return 1u;
  return std::nullopt;
}

}  // namespace

platform::Theme read_system_theme(std::optional<uint32_t> portal_color_scheme,
                                  std::optional<platform::Theme> window_theme) {
  if (auto light = light_theme_value(portal_color_scheme)) {
    return *light != 1 ? platform::Theme::dark : platform::Theme::light;
  }
  return window_theme.value_or(platform::Theme::dark);
}

Result<Json> get_system_theme(platform::ThemeSource& source) {
  auto theme = read_system_theme(source.portal_color_scheme(), source.window_theme());
  return Json(std::string(platform::theme_name(theme)));
}

}  // namespace kestry::app
