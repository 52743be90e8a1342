/*
 * Maps the JSON keys of the event payloads to their C++ fields. Each payload type has one reader,
 * built on first use, and the two free functions apply it to a value and return either the filled
 * payload or the reader's error. The order of the entries matters as much as their names, since a
 * payload may also arrive as an array of values in that order.
 */
#include "planner/event_payloads.h"

namespace kestry::planner {

const json::RecordReader<CreateEventPayload>& CreateEventPayload::json_reader() {
  using P = CreateEventPayload;
  // Moving, inserting or removing an entry shifts the meaning of each later value in the array
  // form. Here `title` is the tenth value and `startTime` the thirteenth; a new key is least
  // disruptive at the end. Only these two are required: the create command fills in the id,
  // calendar, dates and end time when they are missing.
  static const auto reader = json::RecordReader<P>("CreateEventPayload")
                                 .optional("id", &P::id)
                                 .optional("calendarId", &P::calendar_id)
                                 .optional("location", &P::location)
                                 .optional("notes", &P::notes)
                                 .optional("pageId", &P::page_id)
                                 .optional("pageIds", &P::page_ids)
                                 .optional("addPageId", &P::add_page_id)
                                 .optional("removePageId", &P::remove_page_id)
                                 .optional("nodeId", &P::node_id)
                                 .required("title", &P::title)
                                 .optional("date", &P::date)
                                 .optional("endDate", &P::end_date)
                                 .required("startTime", &P::start_time)
                                 .optional("endTime", &P::end_time)
                                 .optional("isAllDay", &P::is_all_day)
                                 .optional("recurring", &P::recurring)
                                 .optional("recurringFrequency", &P::recurring_frequency)
                                 .optional("notifications", &P::notifications)
                                 .optional("notificationTime", &P::notification_time)
                                 .optional("notificationLeadTime", &P::notification_lead_time)
                                 .optional("notificationDismissed", &P::notification_dismissed)
                                 .optional("blockAnchor", &P::block_anchor)
                                 .optional("tags", &P::tags);
  // The reference is to the function's static object, so callers may keep it for the life of the
  // program.
  return reader;
}

// The order is not that of the create reader, so an array built for one cannot be passed to the
// other: `location` is third there but tenth here, and `title` is ninth here.
const json::RecordReader<UpdateEventPayload>& UpdateEventPayload::json_reader() {
  using P = UpdateEventPayload;
  // Because a null key counts as absent, sending null cannot empty a column; it leaves the column
  // as it was. That is why `clearCalendarId` exists as a key of its own, and why a page is removed
  // with a blank `pageId` or `nodeId`.
  static const auto reader = json::RecordReader<P>("UpdateEventPayload")
                                 .required("id", &P::id)
                                 .optional("calendarId", &P::calendar_id)
                                 .optional("clearCalendarId", &P::clear_calendar_id)
                                 .optional("pageId", &P::page_id)
                                 .optional("pageIds", &P::page_ids)
                                 .optional("addPageId", &P::add_page_id)
                                 .optional("removePageId", &P::remove_page_id)
                                 .optional("nodeId", &P::node_id)
                                 .optional("title", &P::title)
                                 .optional("location", &P::location)
                                 .optional("notes", &P::notes)
                                 .optional("date", &P::date)
                                 .optional("endDate", &P::end_date)
                                 .optional("startTime", &P::start_time)
                                 .optional("endTime", &P::end_time)
                                 .optional("isAllDay", &P::is_all_day)
                                 .optional("recurring", &P::recurring)
                                 .optional("recurringFrequency", &P::recurring_frequency)
                                 .optional("notifications", &P::notifications)
                                 .optional("notificationTime", &P::notification_time)
                                 .optional("notificationLeadTime", &P::notification_lead_time)
                                 .optional("notificationDismissed", &P::notification_dismissed)
                                 .optional("blockAnchor", &P::block_anchor)
                                 .optional("tags", &P::tags);
  return reader;
}

// Checks only the shape of the record; blank ids and pages without a row are dealt with later, by
// the create command.
Result<CreateEventPayload> read_create_event_payload(const Json& value) {
  return CreateEventPayload::json_reader().read(value);
}

// An object holding nothing but an id passes, and then leads to an update with no event columns to
// change.
Result<UpdateEventPayload> read_update_event_payload(const Json& value) {
  return UpdateEventPayload::json_reader().read(value);
}

}  // namespace kestry::planner
