// The openers of the program: the desktop's (GIO's default handler for a URL, the file
// manager's ShowItems for an item) and, under automation, one that only writes what it was
// asked to open as "[Kestry Opener] open <url>" or "[Kestry Opener] reveal <path>".
#pragma once

#include <gio/gio.h>

#include "platform/opener.h"
#include "shell/gobject_ptr.h"

namespace kestry::shell {

class DesktopOpener : public platform::Opener {
 public:
  explicit DesktopOpener(GDBusConnection* bus) : bus_(GObjectPtr<GDBusConnection>::retain(bus)) {}
  Status open_url(std::string_view url) override;
  Status reveal_item(const std::filesystem::path& item) override;

 private:
  GObjectPtr<GDBusConnection> bus_;
};

class LoggingOpener : public platform::Opener {
 public:
  Status open_url(std::string_view url) override;
  Status reveal_item(const std::filesystem::path& item) override;
};

}  // namespace kestry::shell
