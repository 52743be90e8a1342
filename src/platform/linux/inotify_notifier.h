// File-change notification over inotify: one watch per folder below the root (inotify watches
// a single folder), a reader thread that turns events into notices, and an eventfd that wakes
// it to stop.
//
// A folder that appears is watched at once, and whatever it already holds is reported with it,
// since files may have arrived before its watch. A full event queue is reported as a change
// without paths. Running out of the system's watches (fs.inotify.max_user_watches) fails the
// start, or comes as an error notice for a folder that appears later.
//
// Thread-safety: as platform/file_notifier.h.
#pragma once

#include "platform/file_notifier.h"

namespace kestry::platform {

class InotifyNotifierFactory final : public FileNotifierFactory {
 public:
  Result<std::unique_ptr<FileNotifier>> watch(const std::string& root, SkipFolder skip_folder,
                                              FileNoticeHandler handler) override;
};

}  // namespace kestry::platform
