/*
 * Opens URLs and shows files, either through the desktop or as lines on standard output. Both
 * openers put a URL through the same allow check and an item through the same existence check
 * before acting, so a logging run refuses at those checks what the desktop would. The desktop
 * opener asks the file manager over D-Bus first and falls back to the default handler for the
 * containing folder.
 */
#include "shell/openers.h"

#include <iostream>
#include <string>
#include <system_error>

namespace kestry::shell {
namespace {

Status refused(std::string_view url) { return fail("Not allowed to open url " + std::string(url)); }

// The error_code overload keeps exists from throwing, so a path that cannot be examined fails like
// a missing one. The result is normalized as text alone: /a/b/../c becomes /a/c, and symbolic
// links are not resolved.
Result<std::filesystem::path> existing_item(const std::filesystem::path& item) {
  std::error_code ec;
  if (!item.is_absolute() || !std::filesystem::exists(item, ec)) {
    return fail("Path not found: " + item.string());
  }
  return item.lexically_normal();
}

Status launch(const std::string& uri) {
  GError* raw_error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw_error)) return {};
  GErrorPtr error(raw_error);
  return fail(error ? error->message : "Failed to open " + uri);
}

std::string file_uri(const std::filesystem::path& path) {
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri ? uri.get() : std::string();
}

}  // namespace

Status DesktopOpener::open_url(std::string_view url) {
  if (!platform::opener_url_allowed(url)) return refused(url);
  return launch(std::string(url));
}

Status DesktopOpener::reveal_item(const std::filesystem::path& item) {
  auto path = existing_item(item);
  if (!path) return path.error();
  std::string uri = file_uri(*path);
  if (uri.empty()) return fail("Path not found: " + item.string());
  if (bus_) {
    const char* uris[] = {uri.c_str(), nullptr};
    GError* raw_error = nullptr;
    // Blocks the caller for up to 2000 ms; on an error or timeout the message is dropped and the
    // folder is opened below.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &raw_error);
    GErrorPtr error(raw_error);
    if (reply) {
      g_variant_unref(reply);
      return {};
    }
  }
  // No file manager service: open the folder that holds the item.
  return launch(file_uri(path->parent_path()));
}

Status LoggingOpener::open_url(std::string_view url) {
  if (!platform::opener_url_allowed(url)) return refused(url);
  std::cout << "[Kestry Opener] open " << url << std::endl;
  return {};
}

Status LoggingOpener::reveal_item(const std::filesystem::path& item) {
  auto path = existing_item(item);
  if (!path) return path.error();
  std::cout << "[Kestry Opener] reveal " << path->string() << std::endl;
  return {};
}

}  // namespace kestry::shell
