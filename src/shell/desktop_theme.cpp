/*
 * Works out whether the desktop is dark or light and reports when the outcome changes. The
 * portal's number, kept in `portal_value_`, takes precedence over GNOME's setting, and the GTK
 * theme goes along as the window's own. The handlers for all these sources end in `recheck`, which
 * computes the theme again from their present values and compares it with `last_`.
 */
#include "shell/desktop_theme.h"

#include <string>

#include "app/system_theme.h"

namespace kestry::shell {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
constexpr const char* kGnomeInterface = "org.gnome.desktop.interface";

// Unwraps variants until the number inside.
std::optional<uint32_t> color_scheme_number(GVariant* value) {
  // `held` releases what it holds, so it needs a reference besides the caller's.
  GVariantPtr held(g_variant_ref(value));
  // The depth varies: the portal's `Read` wraps the number in one more variant than `ReadOne`
  // does. The inner value is fetched before `reset` lets go of the outer one.
  while (g_variant_is_of_type(held.get(), G_VARIANT_TYPE_VARIANT))
    held.reset(g_variant_get_variant(held.get()));
  if (g_variant_is_of_type(held.get(), G_VARIANT_TYPE_UINT32))
    return g_variant_get_uint32(held.get());
  return std::nullopt;
}

// GNOME's setting, only when its schema and key exist (GSettings aborts on a missing schema).
GSettings* gnome_interface_settings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kGnomeInterface, TRUE);
  if (!schema) return nullptr;
  bool has_key = g_settings_schema_has_key(schema, kColorScheme);
  // The lookup returned a reference of its own, so the key is checked before that reference is
  // given up.
  g_settings_schema_unref(schema);
  return has_key ? g_settings_new(kGnomeInterface) : nullptr;
}

}  // namespace

DesktopTheme::DesktopTheme(GDBusConnection* bus)
    : bus_(GObjectPtr<GDBusConnection>::retain(bus)),
      gnome_interface_(GObjectPtr<GSettings>::adopt(gnome_interface_settings())) {
  if (bus_) {
    ask_portal("ReadOne");
    portal_subscription_ = g_dbus_connection_signal_subscribe(
        bus_.get(), kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance,
        G_DBUS_SIGNAL_FLAGS_NONE, on_portal_signal, this, nullptr);
  }
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_setting_notify), this);
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(on_setting_notify), this);
  }
  if (gnome_interface_) {
    g_signal_connect(gnome_interface_.get(), "changed::color-scheme",
                     G_CALLBACK(on_gsettings_changed), this);
  }
  // Sets the starting point without a report. The portal's answer needs the main loop to run, so
  // this first theme rests on the other sources. The read must also follow the connection above:
  // GSettings emits "changed" for a key only after it has been read with a handler connected.
  last_ = platform::read_system_theme(portal_color_scheme(), window_theme());
}

DesktopTheme::~DesktopTheme() {
  if (portal_subscription_ != 0)
    g_dbus_connection_signal_unsubscribe(bus_.get(), portal_subscription_);
  // GtkSettings belongs to GTK and outlives this object, so its handlers, which carry a bare
  // `this`, must be disconnected.
  if (GtkSettings* settings = gtk_settings_get_default())
    g_signal_handlers_disconnect_by_data(settings, this);
  if (gnome_interface_) g_signal_handlers_disconnect_by_data(gnome_interface_.get(), this);
}

std::optional<uint32_t> DesktopTheme::portal_color_scheme() {
  // A portal value of 0, meaning no preference, still counts as an answer and keeps GNOME's
  // setting from being asked.
  if (portal_value_) return portal_value_;
  if (!gnome_interface_) return std::nullopt;
  GCharPtr value(g_settings_get_string(gnome_interface_.get(), kColorScheme));
  std::string scheme = value ? value.get() : "";
  // Translated into the portal's numbers: "prefer-dark" gives 1, "prefer-light" gives 2 and other
  // text, such as "default", gives 0. An empty result is kept for the case that there is no source
  // at all.
  if (scheme == "prefer-dark") return 1u;
  if (scheme == "prefer-light") return 2u;
  return 0u;
}

std::optional<platform::Theme> DesktopTheme::window_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return std::nullopt;
  gboolean prefer_dark = FALSE;
  char* raw_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &raw_name, nullptr);
  // g_object_get hands out a copy of the string, which has to be freed here.
  GCharPtr name(raw_name);
  bool dark = prefer_dark || (name && platform::is_dark_theme_name(name.get()));
  return dark ? platform::Theme::dark : platform::Theme::light;
}

// Asked without waiting: a portal that has to be started first would hold up the start-up.
// Until it answers, the window's theme decides.
void DesktopTheme::ask_portal(const char* method) {
  // The call gives up after 5000 milliseconds. A reply of another type than "(v)" arrives as an
  // error, so the answer handler can take child 0 unchecked.
  g_dbus_connection_call(bus_.get(), kPortalName, kPortalPath, kSettingsInterface, method,
                         g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_portal_answer, this);
}

void DesktopTheme::on_portal_answer(GObject* bus, GAsyncResult* result, gpointer self) {
  auto& theme = *static_cast<DesktopTheme*>(self);
  GError* raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw_error);
  GErrorPtr error(raw_error);
  if (!reply) {
    // Only an older portal without ReadOne is worth a second question.
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD))
      theme.ask_portal("Read");
    // After other failures, such as a timeout or no portal on the bus, `portal_value_` stays as it
    // was and the other sources go on deciding.
    return;
  }
  GVariantPtr held(reply);
  GVariantPtr inner(g_variant_get_child_value(held.get(), 0));
  // A reply without a uint32 inside empties the value, which brings GNOME's setting back into
  // play.
  theme.portal_value_ = color_scheme_number(inner.get());
  theme.recheck();
}

// Replaces an earlier callback and does not report the current theme.
void DesktopTheme::on_change(std::function<void(platform::Theme)> changed) {
  changed_ = std::move(changed);
}

void DesktopTheme::on_portal_signal(GDBusConnection*, const char*, const char*, const char*,
                                    const char*, GVariant* parameters, gpointer self) {
  auto& theme = *static_cast<DesktopTheme*>(self);
  const char* ns = nullptr;
  const char* key = nullptr;
  GVariant* raw_value = nullptr;
  // The `&s` strings point into `parameters` and must not be freed, while `v` yields a reference
  // that `value` releases.
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &raw_value);
  GVariantPtr value(raw_value);
  // The subscription filters on the namespace but not on the key, so other appearance settings
  // arrive here too.
  if (std::string(ns) == kAppearance && std::string(key) == kColorScheme) {
    theme.portal_value_ = color_scheme_number(value.get());
    theme.recheck();
  }
}

void DesktopTheme::on_setting_notify(GObject*, GParamSpec*, gpointer self) {
  static_cast<DesktopTheme*>(self)->recheck();
}

void DesktopTheme::on_gsettings_changed(GSettings*, const char*, gpointer self) {
  static_cast<DesktopTheme*>(self)->recheck();
}

void DesktopTheme::recheck() {
  platform::Theme now = platform::read_system_theme(portal_color_scheme(), window_theme());
  if (last_ == now) return;
  // Stored before the call, so a callback that leads back here finds the theme unchanged and
  // stops.
  last_ = now;
  if (changed_) changed_(now);
}

}  // namespace kestry::shell
