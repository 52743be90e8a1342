// System notifications over libnotify (the desktop's org.freedesktop.Notifications service on
// the session bus). Without a session bus or a notification daemon `show` fails, and nothing
// else happens.
//
// Thread-safety: `show` may be called from any thread; libnotify is initialised once, under a
// lock, on first use.
#pragma once

#include <string>

#include "platform/notifier.h"

namespace kestry::platform::linux {

class LibnotifyNotifier final : public Notifier {
 public:
  // `app_name` is the sender the notification service shows.
  explicit LibnotifyNotifier(std::string app_name) : app_name_(std::move(app_name)) {}
  Status show(const std::string& title, const std::string& body) override;

 private:
  std::string app_name_;
};

}  // namespace kestry::platform::linux
