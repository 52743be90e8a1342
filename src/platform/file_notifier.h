// File-change notification for a folder and everything below it.
//
// A notifier calls its handler, on a thread of its own, once per notice: the paths a change
// touched (the kind of change is not told), or an error. Dropping the notifier stops it: no
// handler call starts after the destructor has returned.
//
// Folders created later are watched as they appear; anything that arrived in such a folder
// before its watch was set is reported as a change of its own. Notices the system could not
// keep (its queue overflowed) come as one notice without paths: "something changed".
//
// Thread-safety: `watch` may be called from any thread; the handler runs on the notifier's
// thread and must not drop the notifier.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace kestry::platform {

struct FileNotice {
  std::vector<std::string> paths;  // full paths
  std::optional<std::string> error;
};

using FileNoticeHandler = std::function<void(const FileNotice&)>;

// Asked once per folder before it is watched; true leaves the folder and its contents
// unwatched (tool and build folders that would only use up the system's watches).
using SkipFolder = std::function<bool(const std::string& path)>;

class FileNotifier {
 public:
  virtual ~FileNotifier() = default;
};

class FileNotifierFactory {
 public:
  virtual ~FileNotifierFactory() = default;
  // Starts watching `root` recursively. Fails with the system's reason, for instance when the
  // system's limit of watches is reached.
  virtual Result<std::unique_ptr<FileNotifier>> watch(const std::string& root,
                                                      SkipFolder skip_folder,
                                                      FileNoticeHandler handler) = 0;
};

}  // namespace kestry::platform
