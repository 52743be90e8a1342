// The planner: tasks, subtasks, events, calendars, tags, item links, scopes and reminders.
#include "app/commands/registration.h"

#include "app/app_handle.h"
#include "planner/calendar_commands.h"
#include "planner/event_commands.h"
#include "planner/link_commands.h"
#include "planner/reminder_commands.h"
#include "planner/scope_commands.h"
#include "planner/subtask_commands.h"
#include "planner/tag_commands.h"
#include "planner/task_commands.h"

namespace kestry::app {
namespace {

// Registers the planner commands, each handler handing its decoded arguments to a planner
// function. Commands that change something and have no record to give back go through null_or,
// which passes on an error or answers JSON null; the others return the planner's result unchanged.
// Create and update payloads are decoded by a reader function named in the argument list, so
// handlers work with typed structs rather than raw JSON. Three handlers use the application
// handle: two for the clock, one for the blocking pool.
Result<Json> null_or(const Status& status) {
  if (!status) return status.error();
  return Json(nullptr);
}

}  // namespace

// The text given after the argument list names the answer type. It is a plain string that the
// compiler can't check against the handler, so the two must be changed together.
void register_planner_commands(CommandTable& t) {
  using namespace arg;
  using planner::CreateCalendarPayload;
  using planner::CreateEventPayload;
  using planner::CreateSubtaskPayload;
  using planner::CreateTagPayload;
  using planner::CreateTaskPayload;
  using planner::UpdateCalendarPayload;
  using planner::UpdateEventPayload;
  using planner::UpdateSubtaskPayload;
  using planner::UpdateTagPayload;
  using planner::UpdateTaskPayload;
  // Builds a fresh list at each call for the commands that name an item by its id and type, so
  // these share one order and spelling of the two arguments.
  const auto item = [] { return arguments(text("itemId"), text("itemType")); };
  // Extends the same pair with one more text. The third argument always comes last, so handlers
  // used with this list must take id, type and then the page or tag id.
  const auto item_and = [](Text third) {
    return arguments(text("itemId"), text("itemType"), std::move(third));
  };

  // For example, itemId "a", itemType "task" and pageId "p" reach the handler as id, type and page
  // in that order, and add_item_page receives them the same way. As all three are strings, a
  // changed order would still compile.
  t.sync("add_item_page", item_and(text("pageId")), "null",
         [](AppHandle&, std::string id, std::string type, std::string page) {
           return null_or(planner::add_item_page(id, type, page));
         });
  t.sync("add_item_tag", item_and(text("tagId")), "null",
         [](AppHandle&, std::string id, std::string type, std::string tag) {
           return null_or(planner::add_item_tag(id, type, tag));
         });
  // The record argument ties the name "calendar" to its reader, so the JSON is turned into a
  // CreateCalendarPayload before the handler is called.
  t.sync("create_calendar",
         arguments(
             record("calendar", "CreateCalendarPayload", &planner::read_create_calendar_payload)),
         "Calendar", [](AppHandle&, CreateCalendarPayload payload) {
           return planner::create_calendar(payload);
         });
  // Unlike the delete commands, the create commands return the planner's result directly, because
  // a caller needs the stored record and not just word of success.
  t.sync("create_scoped_event",
         arguments(record("event", "CreateEventPayload", &planner::read_create_event_payload)),
         "ScopedEvent",
         [](AppHandle&, CreateEventPayload event) { return planner::create_scoped_event(event); });
  t.sync("create_scoped_task",
         arguments(record("task", "CreateTaskPayload", &planner::read_create_task_payload)),
         "ScopedTask",
         [](AppHandle&, CreateTaskPayload task) { return planner::create_scoped_task(task); });
  t.sync(
      "create_subtask",
      arguments(record("subtask", "CreateSubtaskPayload", &planner::read_create_subtask_payload)),
      "Subtask",
      [](AppHandle&, CreateSubtaskPayload payload) { return planner::create_subtask(payload); });
  t.sync("create_tag",
         arguments(record("payload", "CreateTagPayload", &planner::read_create_tag_payload)), "Tag",
         [](AppHandle&, CreateTagPayload payload) { return planner::create_tag(payload); });
  t.sync("delete_calendar", arguments(text("id")), "null",
         [](AppHandle&, std::string id) { return null_or(planner::delete_calendar(id)); });
  t.sync("delete_scoped_event", arguments(text("id")), "null",
         [](AppHandle&, std::string id) { return null_or(planner::delete_scoped_event(id)); });
  t.sync("delete_scoped_task", arguments(text("id")), "null",
         [](AppHandle&, std::string id) { return null_or(planner::delete_scoped_task(id)); });
  t.sync("delete_subtask", arguments(text("id")), "null",
         [](AppHandle&, std::string id) { return null_or(planner::delete_subtask(id)); });
  t.sync("delete_tag", arguments(text("id")), "null",
         [](AppHandle&, std::string id) { return null_or(planner::delete_tag(id)); });
  // Here the type comes before the id, the reverse of the item commands above, which is why the
  // shared item list is not used. The handler and dismiss_notification follow the same reversed
  // order, and swapping the two strings would go unnoticed by the compiler.
  t.sync("dismiss_notification", arguments(text("itemType"), text("id")), "null",
         [](AppHandle&, std::string type, std::string id) {
           return null_or(planner::dismiss_notification(type, id));
         });
  t.sync("get_calendars", arguments(), "list of Calendar",
         [](AppHandle&) { return planner::get_calendars(); });
  // An id that matches nothing is part of the declared answer, which is a ScopedEvent or null, so
  // callers must be ready for null as well as for an error.
  t.sync("get_event_by_id", arguments(text("id")), "ScopedEvent or null",
         [](AppHandle&, std::string id) { return planner::get_event_by_id(id); });
  t.sync("get_item_pages", item(), "list of texts",
         [](AppHandle&, std::string id, std::string type) {
           return planner::get_item_pages(id, type);
         });
  t.sync("get_item_tags", item(), "list of Tag", [](AppHandle&, std::string id, std::string type) {
    return planner::get_item_tags(id, type);
  });
  // The platform clock is passed in rather than read inside the planner, so what counts as pending
  // follows the time source the application was built with.
  t.sync("get_pending_notifications", arguments(), "list of Reminder",
         [](AppHandle& app) { return planner::get_pending_notifications(app.platform.clock); });
  // A large workspace's tree takes seconds to build and write out: off the main loop, so the
  // window keeps drawing and serving the page while it does.
  t.async("get_scope_tree", arguments(), "list of ScopeTreeNode",
          [](AppHandle& app) -> asio::awaitable<Result<Json>> {
            // The inner closure captures nothing, so no reference has to stay valid while the pool
            // thread works. The coroutine resumes with the finished result and returns it
            // unchanged, errors included.
            co_return co_await app.runtime.blocking([] { return planner::get_scope_tree(); });
          });
  t.sync("get_scoped_context", arguments(optional_text("scopeNodeId")), "list of ScopeNode",
         [](AppHandle&, std::optional<std::string> scope) {
           return planner::get_scoped_context(scope);
         });
  // The two filters are independent optionals: a caller may send a scope, a calendar, both or
  // neither, and get_scoped_events is told which ones were missing.
  t.sync("get_scoped_events", arguments(optional_text("scopeNodeId"), optional_text("calendarId")),
         "list of ScopedEvent",
         [](AppHandle&, std::optional<std::string> scope, std::optional<std::string> calendar) {
           return planner::get_scoped_events(scope, calendar);
         });
  t.sync("get_scoped_tasks", arguments(optional_text("scopeNodeId")), "list of ScopedTask",
         [](AppHandle&, std::optional<std::string> scope) {
           return planner::get_scoped_tasks(scope);
         });
  t.sync("get_subtasks", arguments(text("taskId")), "list of Subtask",
         [](AppHandle&, std::string task) { return planner::get_subtasks(task); });
  t.sync("get_tagged_items", arguments(text("tagId")), "list of TaggedItemRef",
         [](AppHandle&, std::string tag) { return planner::get_tagged_items(tag); });
  t.sync("get_tags", arguments(), "list of TagWithCount",
         [](AppHandle&) { return planner::get_tags(); });
  t.sync("get_task_by_id", arguments(text("id")), "ScopedTask or null",
         [](AppHandle&, std::string id) { return planner::get_task_by_id(id); });
  // Uses the type-then-id order of dismiss_notification, plus the clock, since "today" can only be
  // worked out from the current time.
  t.sync("mute_notification_for_today", arguments(text("itemType"), text("id")), "null",
         [](AppHandle& app, std::string type, std::string id) {
           return null_or(planner::mute_notification_for_today(app.platform.clock, type, id));
         });
  t.sync("remove_item_page", item_and(text("pageId")), "null",
         [](AppHandle&, std::string id, std::string type, std::string page) {
           return null_or(planner::remove_item_page(id, type, page));
         });
  t.sync("remove_item_tag", item_and(text("tagId")), "null",
         [](AppHandle&, std::string id, std::string type, std::string tag) {
           return null_or(planner::remove_item_tag(id, type, tag));
         });
  // Takes the whole list of page ids in one call, where add_item_page and remove_item_page take
  // one id each. The list has a different type from the item_and argument, so the arguments are
  // written out here.
  t.sync("set_item_pages", arguments(text("itemId"), text("itemType"), text_list("pageIds")),
         "null", [](AppHandle&, std::string id, std::string type, std::vector<std::string> pages) {
           return null_or(planner::set_item_pages(id, type, pages));
         });
  t.sync("set_item_tags", arguments(text("itemId"), text("itemType"), text_list("tagIds")), "null",
         [](AppHandle&, std::string id, std::string type, std::vector<std::string> tags) {
           return null_or(planner::set_item_tags(id, type, tags));
         });
  t.sync("update_calendar",
         arguments(
             record("calendar", "UpdateCalendarPayload", &planner::read_update_calendar_payload)),
         "Calendar", [](AppHandle&, UpdateCalendarPayload payload) {
           return planner::update_calendar(payload);
         });
  t.sync("update_scoped_event",
         arguments(record("event", "UpdateEventPayload", &planner::read_update_event_payload)),
         "ScopedEvent",
         [](AppHandle&, UpdateEventPayload event) { return planner::update_scoped_event(event); });
  // Answers null through null_or, whereas the event, calendar, subtask and tag updates return a
  // record. A caller that needs the task as stored has to ask for it separately, for example with
  // get_task_by_id.
  t.sync("update_scoped_task",
         arguments(record("task", "UpdateTaskPayload", &planner::read_update_task_payload)), "null",
         [](AppHandle&, UpdateTaskPayload task) {
           return null_or(planner::update_scoped_task(task));
         });
  t.sync(
      "update_subtask",
      arguments(record("subtask", "UpdateSubtaskPayload", &planner::read_update_subtask_payload)),
      "Subtask",
      [](AppHandle&, UpdateSubtaskPayload payload) { return planner::update_subtask(payload); });
  // The argument is called "payload" for tags but "calendar", "event", "task" or "subtask" for the
  // other records. These names are what callers send, so making them uniform would break existing
  // calls.
  t.sync("update_tag",
         arguments(record("payload", "UpdateTagPayload", &planner::read_update_tag_payload)), "Tag",
         [](AppHandle&, UpdateTagPayload payload) { return planner::update_tag(payload); });
}

}  // namespace kestry::app
