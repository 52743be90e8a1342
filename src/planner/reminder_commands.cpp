/*
 * Lists the due reminders and silences single items. Both silencing commands go through one
 * helper, which writes a number to the item's row in a transaction: 1 for good, or the end of the
 * local day for today only.
 */
#include "planner/reminder_commands.h"

#include <optional>

#include "db/reminder_rows.h"
#include "db/reminder_time.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"
#include "planner/write_unit.h"

namespace kestry::planner {
namespace {

// Maps the type to a fixed table name, so the caller's text is never itself used as one.
std::optional<std::string> table_of(const std::string& item_type) {
  if (item_type == "task") return "tasks";
  if (item_type == "event") return "events";
  return std::nullopt;
}

// The silence value written for one item; the type is checked once the database is open.
Status set_silence(const std::string& item_type, const std::string& id, int64_t value) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  return write_in_transaction(*root, [&](const db::Connection& conn) -> Status {
    const auto table = table_of(item_type);
    // With no workspace and an unknown type together, the workspace error is the one returned.
    if (!table) return fail("Unknown notification item_type '" + item_type + "'");
    if (auto set = db::set_notification_dismissed(conn, *table, id, value); !set)
      return fail(set.message());
    return {};
  });
}

}  // namespace

Result<Json> get_pending_notifications(platform::Clock& clock) {
  auto root = configured_workspace();
  if (!root) return Json::array();
  // No announced keys are consulted here, so a reminder already announced can still be listed. A
  // failed collection is returned as an error, not passed over as in the reminder loop.
  auto due = db::collect_due_reminders(*root, db::read_clock(clock.now()));
  if (!due) return fail(due.message());
  return to_json_list(*due);
}

Status dismiss_notification(const std::string& item_type, const std::string& id) {
  return set_silence(item_type, id, 1);
}

Status mute_notification_for_today(platform::Clock& clock, const std::string& item_type,
                                   const std::string& id) {
  return set_silence(item_type, id, db::end_of_local_day(clock.now()));
}

}  // namespace kestry::planner
