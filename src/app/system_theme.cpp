/*
 * Derives the theme from the portal's colour scheme and the window's theme, and answers its name.
 */
#include "app/system_theme.h"

namespace kestry::app {

Result<Json> get_system_theme(platform::ThemeSource& source) {
  auto theme = platform::read_system_theme(source.portal_color_scheme(), source.window_theme());
  return Json(std::string(platform::theme_name(theme)));
}

}  // namespace kestry::app
