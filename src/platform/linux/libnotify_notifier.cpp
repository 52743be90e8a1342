/*
 * Shows one desktop notification per call, initialising the library if needed, and returns each
 * failure as a `Status`.
 */
#include "platform/linux/libnotify_notifier.h"

#include <libnotify/notify.h>

#include <memory>
#include <mutex>

namespace kestry::platform::linux {
namespace {

std::mutex& init_mutex() {
  static std::mutex mutex;
  return mutex;
}

struct GObjectUnref {
  void operator()(NotifyNotification* note) const { g_object_unref(note); }
};

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

Status LibnotifyNotifier::show(const std::string& title, const std::string& body) {
  {
    // Checking and initialising must be one step, or two first callers could both initialise. The
    // lock ends with this block, so showing does not hold it.
    std::lock_guard lock(init_mutex());
    if (!notify_is_initted() && !notify_init(app_name_.c_str()))
      return fail("the notification library could not be initialised");
  }
  std::unique_ptr<NotifyNotification, GObjectUnref> note(
      notify_notification_new(title.c_str(), body.empty() ? nullptr : body.c_str(), nullptr));
  if (!note) return fail("the notification could not be made");
  GError* raw_error = nullptr;
  const bool shown = notify_notification_show(note.get(), &raw_error);
  // Takes ownership before the result is tested, so the error is freed on both returns; it stays
  // null when none was set.
  std::unique_ptr<GError, GErrorFree> error(raw_error);
  if (!shown) return fail(error ? error->message : "the notification was not shown");
  return {};
}

}  // namespace kestry::platform::linux
