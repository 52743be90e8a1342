/*
 * Copies records field by field into JSON objects, writing an absent value as null so that its key
 * is still there. The overloads build on one another: a task turns its subtasks into a list
 * through to_json_list, and a counted tag extends the object of the plain tag. Keys come out in
 * the order in which they are assigned, so moving a line changes the output.
 */
#include "planner/planner_json.h"

namespace kestry::planner {

// Status and priority are written as they stand here, while a task's priority can be null.
Json to_json(const db::Subtask& s) {
  return Json{{"id", s.id},
              {"taskId", s.task_id},
              {"title", s.title},
              {"status", s.status},
              {"priority", s.priority},
              {"deadline", json_or_null(s.deadline)},
              {"createdAt", json_or_null(s.created_at)}};
}

Json to_json(const db::ScopedTask& t) {
  Json out = Json::object();
  out["id"] = t.id;
  out["title"] = t.title;
  out["description"] = json_or_null(t.description);
  out["status"] = t.status;
  out["priority"] = json_or_null(t.priority);
  out["dueDate"] = json_or_null(t.due_date);
  out["deadline"] = json_or_null(t.deadline);
  out["recurring"] = t.recurring;
  out["recurringFrequency"] = json_or_null(t.recurring_frequency);
  out["notifications"] = t.notifications;
  out["notificationTime"] = json_or_null(t.notification_time);
  out["notificationDismissed"] = t.notification_dismissed;
  out["blockAnchor"] = json_or_null(t.block_anchor);
  out["pageId"] = json_or_null(t.page_id);
  out["pageIds"] = t.page_ids;
  // The same value as pageId under a second key, so the two must be changed together.
  out["nodeId"] = json_or_null(t.page_id);
  out["sourceTitle"] = t.source_title;
  out["sourceType"] = t.source_type;
  out["tags"] = t.tags;
  // Each subtask goes through its own overload and carries its taskId, even when nested inside
  // that task.
  out["subtasks"] = to_json_list(t.subtasks);
  out["createdAt"] = json_or_null(t.created_at);
  out["updatedAt"] = json_or_null(t.updated_at);
  return out;
}

Json to_json(const db::Tag& t) {
  Json out = Json::object();
  out["id"] = t.id;
  out["name"] = t.name;
  out["color"] = json_or_null(t.color);
  out["parentId"] = json_or_null(t.parent_id);
  out["description"] = json_or_null(t.description);
  out["createdAt"] = json_or_null(t.created_at);
  return out;
}

// A key added to the plain tag's overload appears here too, ahead of itemCount.
Json to_json(const db::TagWithCount& t) {
  Json out = to_json(t.tag);
  out["itemCount"] = t.item_count;
  return out;
}

// The node type is a constant and not read from the record: this overload labels every node
// "page", whereas the scope tree builds its own nodes and tells folders apart.
Json to_json(const db::ScopeNode& n) {
  return Json{{"id", n.id}, {"title", n.title}, {"nodeType", "page"}, {"content", n.content}};
}

// Unlike a task, an event is written without its creation and update times or a source type.
Json to_json(const db::ScopedEvent& e) {
  Json out = Json::object();
  out["id"] = e.id;
  out["calendarId"] = json_or_null(e.calendar_id);
  out["location"] = json_or_null(e.location);
  out["notes"] = json_or_null(e.notes);
  out["title"] = e.title;
  out["date"] = json_or_null(e.date);
  out["endDate"] = json_or_null(e.end_date);
  out["startTime"] = e.start_time;
  out["endTime"] = e.end_time;
  out["isAllDay"] = e.is_all_day;
  out["recurring"] = e.recurring;
  out["recurringFrequency"] = json_or_null(e.recurring_frequency);
  out["notifications"] = e.notifications;
  out["notificationTime"] = json_or_null(e.notification_time);
  // The test is on presence, not on the value: a lead time of 0 stays 0, and only an absent one
  // becomes null.
  out["notificationLeadTime"] =
      e.notification_lead_time ? Json(*e.notification_lead_time) : Json(nullptr);
  out["notificationDismissed"] = e.notification_dismissed;
  out["blockAnchor"] = json_or_null(e.block_anchor);
  out["pageId"] = json_or_null(e.page_id);
  out["pageIds"] = e.page_ids;
  out["nodeId"] = json_or_null(e.page_id);
  out["sourceTitle"] = e.source_title;
  out["tags"] = e.tags;
  return out;
}

Json to_json(const db::Calendar& c) {
  Json out = Json::object();
  out["id"] = c.id;
  out["name"] = c.name;
  out["color"] = c.color;
  out["isVisible"] = c.is_visible;
  out["createdAt"] = json_or_null(c.created_at);
  out["updatedAt"] = json_or_null(c.updated_at);
  return out;
}

Json to_json(const db::Reminder& r) {
  Json out = Json::object();
  out["id"] = r.id;
  out["itemType"] = r.item_type;
  out["title"] = r.title;
  out["time"] = r.time;
  out["date"] = json_or_null(r.date);
  // Written without a null case, unlike the notificationLeadTime of an event.
  out["leadTime"] = r.lead_time;
  out["pageId"] = json_or_null(r.page_id);
  return out;
}

}  // namespace kestry::planner
