// What the front end sends to write an event: every key optional but the ones named required,
// a null key absent, unknown keys ignored, and the array of the values in key order accepted in
// place of the object.
//
// Thread-safety: plain value types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json_record.h"
#include "common/result.h"

namespace kestry::planner {

// The two payloads carry an event from the front end to the commands that write it. An optional
// field keeps "not sent" apart from an empty or false value, and the commands rely on that
// difference: create replaces a missing value with a default, update leaves the stored one
// untouched. A new field needs an entry in the matching `json_reader` before it can be filled.
struct CreateEventPayload {
  std::optional<std::string> id;
  // Missing or blank selects the default calendar.
  std::optional<std::string> calendar_id;
  std::optional<std::string> location;
  std::optional<std::string> notes;
  // Takes precedence over `node_id`, even when it is blank.
  std::optional<std::string> page_id;
  std::optional<std::vector<std::string>> page_ids;
  std::optional<std::string> add_page_id;
  std::optional<std::string> remove_page_id;
  std::optional<std::string> node_id;
  std::string title;
  std::optional<std::string> date;
  // Falls back to the event's date.
  std::optional<std::string> end_date;
  std::string start_time;
  // When missing, derived as an hour after `start_time`.
  std::optional<std::string> end_time;
  std::optional<bool> is_all_day;
  std::optional<bool> recurring;
  std::optional<std::string> recurring_frequency;
  std::optional<bool> notifications;
  std::optional<std::string> notification_time;
  // Stored as 0 when missing.
  std::optional<int64_t> notification_lead_time;
  std::optional<bool> notification_dismissed;
  std::optional<std::string> block_anchor;
  std::optional<std::vector<std::string>> tags;

  static const json::RecordReader<CreateEventPayload>& json_reader();
};

struct UpdateEventPayload {
  // Names the event to change; it is not itself changed.
  std::string id;
  std::optional<std::string> calendar_id;
  // True sets the calendar column to null and overrides `calendar_id`; false acts like a missing
  // key.
  std::optional<bool> clear_calendar_id;
  // Blank detaches the event from its page, missing keeps the page.
  std::optional<std::string> page_id;
  std::optional<std::vector<std::string>> page_ids;
  std::optional<std::string> add_page_id;
  std::optional<std::string> remove_page_id;
  std::optional<std::string> node_id;
  std::optional<std::string> title;
  std::optional<std::string> location;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::optional<std::string> end_date;
  std::optional<std::string> start_time;
  std::optional<std::string> end_time;
  std::optional<bool> is_all_day;
  std::optional<bool> recurring;
  std::optional<std::string> recurring_frequency;
  std::optional<bool> notifications;
  std::optional<std::string> notification_time;
  std::optional<int64_t> notification_lead_time;
  std::optional<bool> notification_dismissed;
  std::optional<std::string> block_anchor;
  std::optional<std::vector<std::string>> tags;

  static const json::RecordReader<UpdateEventPayload>& json_reader();
};

Result<CreateEventPayload> read_create_event_payload(const Json& value);
Result<UpdateEventPayload> read_update_event_payload(const Json& value);

}  // namespace kestry::planner
