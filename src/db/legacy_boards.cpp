/*
 * `parse_board` decides whether a text is a board and sends each element to `task_from_card` or
 * `task_from_item`, which fill a `BoardTask` through the status and priority maps. A field that is
 * missing or not a string counts as absent and gets a default or stays empty, so a odd field never
 * rejects a board.
 */
#include "db/legacy_boards.h"

#include "common/unicode.h"
#include "db/task_priority.h"

namespace kestry::db {
namespace {

// A key's value when it is a JSON string.
std::optional<std::string> string_at(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool has_key(const Json& object, const char* key) { return object.find(key) != object.end(); }

std::optional<std::string> priority_of(const Json& object) { return string_at(object, "priority"); }

}  // namespace

// A true `completed` wins over the column: with `columnId` "c2" the card is still "Done". A false
// one decides nothing, and the column is then compared with its exact case.
std::string card_status(const Json& card) {
  if (auto it = card.find("completed"); it != card.end() && it->is_boolean() && it->get<bool>())
    return "Done";
  const auto column = string_at(card, "columnId");
  if (column == "c3" || column == "done") return "Done";
  if (column == "c2" || column == "in_progress") return "In Progress";
  return "To Do";
}

// Accepts other spellings than `old_task_status`: "progress" is known only here and "inprogress"
// only there. An unknown value becomes "To Do" here but "None" there.
std::string item_status(const Json& item) {
  const std::string status = to_lower_full(string_at(item, "status").value_or("todo"));
  if (status == "done" || status == "completed") return "Done";
  if (status == "progress" || status == "in_progress") return "In Progress";
  return "To Do";
}

std::string old_task_status(const std::optional<std::string>& status) {
  if (!status) return "None";
  const std::string s = to_lower_full(*status);
  if (s == "done" || s == "completed") return "Done";
  if (s == "todo") return "To Do";
  if (s == "inprogress" || s == "in_progress") return "In Progress";
  return "None";
}

std::string legacy_priority(const std::optional<std::string>& priority) {
  return task_priority_named(priority.value_or("None")).value_or("None");
}

BoardTask task_from_card(const Json& card) {
  BoardTask task;
  // An id that is not a string, such as the number 7, counts as absent, so the task gets a new id
  // from the prefix.
  task.id = string_at(card, "id");
  task.id_prefix = "card_";
  task.title = string_at(card, "title").value_or("Untitled Card");
  task.description = string_at(card, "description");
  task.due_date = string_at(card, "dueDate");
  task.status = card_status(card);
  task.priority = legacy_priority(priority_of(card));
  return task;
}

BoardTask task_from_item(const Json& item) {
  BoardTask task;
  task.id = string_at(item, "id");
  task.id_prefix = "item_";
  // The presence of `title` picks the key, whatever its type: with `title` 5 and `text` "Milk" the
  // result is "Task", not "Milk".
  task.title = string_at(item, has_key(item, "title") ? "title" : "text").value_or("Task");
  task.description = string_at(item, "description");
  task.due_date = string_at(item, has_key(item, "dueDate") ? "dueDate" : "due");
  task.status = item_status(item);
  task.priority = legacy_priority(priority_of(item));
  return task;
}

std::optional<std::vector<BoardTask>> parse_board(std::string_view content) {
  const std::string trimmed = trim_unicode(content);
  // The size test keeps `front` and `back` off an empty text and stops a lone brace from matching
  // both ends. Ordinary notes leave here without the cost of a JSON parse.
  if (trimmed.size() < 2 || trimmed.front() != '{' || trimmed.back() != '}') return std::nullopt;
  auto parsed = parse_json(trimmed);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& board = *parsed;
  // The key is tested first because `board` is const, and indexing a const object cannot add a
  // missing key. A `cards` value that is not an array still lets `items` be tried.
  const bool cards = has_key(board, "cards") && board["cards"].is_array();
  const bool items = !cards && has_key(board, "items") && board["items"].is_array();
  if (!cards && !items) return std::nullopt;
  const Json& elements = board[cards ? "cards" : "items"];
  std::vector<BoardTask> tasks;
  for (const Json& element : elements) {
    if (!element.is_object()) return std::nullopt;
    tasks.push_back(cards ? task_from_card(element) : task_from_item(element));
  }
  // An empty array gives an empty list, not nullopt, so the text still counts as a board.
  return tasks;
}

}  // namespace kestry::db
