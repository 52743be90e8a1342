// The reminder commands: the reminders due now, and silencing one item for good or for the
// rest of the local day. Nothing here is recorded for sync.
//
// Thread-safety: called on the main thread; the collection also runs on the reminder loop.
#pragma once

#include <string>

#include "common/json.h"
#include "common/result.h"
#include "platform/clock.h"

namespace kestry::planner {

// Due events, then due tasks; [] without a workspace.
Result<Json> get_pending_notifications(platform::Clock& clock);
// `item_type` is "task" or "event", byte for byte; an id without a row is no error.
Status dismiss_notification(const std::string& item_type, const std::string& id);
Status mute_notification_for_today(platform::Clock& clock, const std::string& item_type,
                                   const std::string& id);

}  // namespace kestry::planner
