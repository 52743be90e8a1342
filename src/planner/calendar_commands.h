// The calendar commands: list, create, change and delete calendars. The built-in calendar
// "default" can be changed but not deleted; a deleted calendar's events move to it. Calendars
// reach other devices only with the database itself: no sync operation is recorded.
//
// Thread-safety: called on the main thread; the list takes no lock.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::planner {

struct CreateCalendarPayload {
  std::optional<std::string> id;
  std::string name;
  std::string color;
  std::optional<bool> is_visible;

  static const json::RecordReader<CreateCalendarPayload>& json_reader();
};

struct UpdateCalendarPayload {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> color;
  std::optional<bool> is_visible;

  static const json::RecordReader<UpdateCalendarPayload>& json_reader();
};

Result<CreateCalendarPayload> read_create_calendar_payload(const Json& value);
Result<UpdateCalendarPayload> read_update_calendar_payload(const Json& value);

inline constexpr const char* kDefaultCalendarUndeletable = "Cannot delete default calendar";

// [] without a workspace.
Result<Json> get_calendars();
// The stored calendar, read back.
Result<Json> create_calendar(const CreateCalendarPayload& payload);
Result<Json> update_calendar(const UpdateCalendarPayload& payload);
Status delete_calendar(const std::string& id);

}  // namespace kestry::planner
