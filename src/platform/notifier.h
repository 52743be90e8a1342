// System notifications: a title and a body shown by the desktop's notification service. The
// program shows them through libnotify; the tests record them.
//
// Thread-safety: `show` may be called from any thread.
#pragma once

#include <string>

#include "common/result.h"

namespace kestry::platform {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Fails when no notification service answers; callers that only inform may drop the failure.
  virtual Status show(const std::string& title, const std::string& body) = 0;
};

}  // namespace kestry::platform
