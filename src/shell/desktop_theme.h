// The desktop's theme on Linux: the desktop portal's "color-scheme" (asked for at start without
// waiting, and kept current from its change signal), else GNOME's "color-scheme" setting when that
// schema is installed, and the GTK theme's dark preference or a dark theme name as the window's own
// theme. Reports each change of the resulting theme.
//
// Main thread only.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "platform/theme.h"
#include "shell/gobject_ptr.h"

namespace kestry::shell {

class DesktopTheme : public platform::ThemeSource {
 public:
  // `bus` may be null (no session bus: no portal).
  explicit DesktopTheme(GDBusConnection* bus);
  ~DesktopTheme() override;
  DesktopTheme(const DesktopTheme&) = delete;
  DesktopTheme& operator=(const DesktopTheme&) = delete;

  std::optional<uint32_t> portal_color_scheme() override;
  std::optional<platform::Theme> window_theme() override;

  // Called with the new theme whenever it changes.
  void on_change(std::function<void(platform::Theme)> changed);

 private:
  void ask_portal(const char* method);
  static void on_portal_answer(GObject* bus, GAsyncResult* result, gpointer self);
  static void on_portal_signal(GDBusConnection*, const char*, const char*, const char*, const char*,
                               GVariant* parameters, gpointer self);
  static void on_setting_notify(GObject*, GParamSpec*, gpointer self);
  static void on_gsettings_changed(GSettings*, const char*, gpointer self);
  void recheck();

  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<GSettings> gnome_interface_;  // null without the schema or its key
  guint portal_subscription_ = 0;
  std::optional<uint32_t> portal_value_;
  std::optional<platform::Theme> last_;
  std::function<void(platform::Theme)> changed_;
};

}  // namespace kestry::shell
