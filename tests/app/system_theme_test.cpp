#include "app/system_theme.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_theme_source.h"

namespace kestry::app {
namespace {

using platform::Theme;

struct Case {
  std::optional<uint32_t> portal;
  std::optional<Theme> window;
  Theme expected;
};

TEST(SystemTheme, PortalPreferenceThenWindowThemeThenDark) {
  const Case cases[] = {
      {2u, Theme::dark, Theme::light},   // prefer light wins over the window
      {1u, Theme::light, Theme::dark},   // prefer dark wins over the window
      {0u, Theme::light, Theme::light},  // no preference: the window decides
      {0u, Theme::dark, Theme::dark},
      {7u, Theme::light, Theme::light},            // an unknown answer is no preference
      {std::nullopt, Theme::light, Theme::light},  // no portal
      {std::nullopt, std::nullopt, Theme::dark},   // nothing known: dark
      {0u, std::nullopt, Theme::dark},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::read_system_theme(c.portal, c.window), c.expected)
        << c.portal.value_or(99) << " " << static_cast<int>(c.window.value_or(Theme::light));
  }
}

TEST(SystemTheme, CommandAnswersTheName) {
  platform::fake::FakeThemeSource source;
  source.portal = 2u;
  EXPECT_EQ(*get_system_theme(source), Json("light"));
  source.portal = std::nullopt;
  EXPECT_EQ(*get_system_theme(source), Json("dark"));
}

TEST(SystemTheme, DarkThemeNames) {
  EXPECT_TRUE(platform::is_dark_theme_name("Adwaita-dark"));
  EXPECT_TRUE(platform::is_dark_theme_name("Breeze-Dark"));
  EXPECT_TRUE(platform::is_dark_theme_name("Yaru:dark"));
  EXPECT_FALSE(platform::is_dark_theme_name("Adwaita"));
  EXPECT_FALSE(platform::is_dark_theme_name(""));
}

}  // namespace
}  // namespace kestry::app
