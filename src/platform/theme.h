// The desktop's light or dark preference, as the operating system reports it.
//
// Two sources, read in this order by the caller: the desktop portal's "color-scheme" setting
// (0 no preference, 1 prefer dark, 2 prefer light; absent when no portal answers) and the
// window's own theme as the toolkit reports it (absent when that query fails).
//
// Thread-safety: implementations are called on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestry::platform {

enum class Theme { light, dark };

inline std::string_view theme_name(Theme theme) { return theme == Theme::dark ? "dark" : "light"; }

class ThemeSource {
 public:
  virtual ~ThemeSource() = default;
  virtual std::optional<uint32_t> portal_color_scheme() = 0;
  virtual std::optional<Theme> window_theme() = 0;
};

// Whether a toolkit theme name names a dark variant ("Adwaita-dark", "Breeze-Dark",
// "Yaru:dark"): "dark" anywhere in the name, in any case.
bool is_dark_theme_name(std::string_view name);

// The system theme rule: the desktop's stated preference decides; without one, the window's
// own theme; when even that is unknown, dark.
//
// The portal's "color-scheme" plays the part of a "use light theme" value: 1 (prefer dark)
// reads as 0, 2 (prefer light) as 1. A portal that answers 0 (no preference), any other
// number or nothing at all counts as no stated preference.
Theme read_system_theme(std::optional<uint32_t> portal_color_scheme,
                        std::optional<Theme> window_theme);

}  // namespace kestry::platform
