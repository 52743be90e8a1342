// The planner's records as the front end reads them: JSON objects with camelCase keys in a
// fixed order.
//
// Thread-safety: pure functions.
#pragma once

#include <vector>

#include "common/json.h"
#include "db/calendar_rows.h"
#include "db/event_rows.h"
#include "db/reminder_rows.h"
#include "db/scope_rows.h"
#include "db/subtask_rows.h"
#include "db/tag_rows.h"
#include "db/task_rows.h"

namespace kestry::planner {

Json to_json(const db::Subtask& subtask);
Json to_json(const db::ScopedTask& task);
Json to_json(const db::Tag& tag);
Json to_json(const db::TagWithCount& tag);
Json to_json(const db::ScopeNode& node);
Json to_json(const db::ScopedEvent& event);
Json to_json(const db::Calendar& calendar);
Json to_json(const db::Reminder& reminder);

template <class T>
Json to_json_list(const std::vector<T>& records) {
  Json list = Json::array();
  for (const T& record : records) list.push_back(to_json(record));
  return list;
}

}  // namespace kestry::planner
