// Boards that older versions kept inside a note as JSON, and the value maps that turn their
// cards, items and old task rows into tasks of the current schema.
//
// A note holds a board when its content, white space at both ends ignored, starts with "{",
// ends with "}" and parses as an object with a "cards" array (tried first) or an "items"
// array. Lower-casing in the maps is full Unicode lower-casing.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace kestry::db {

struct BoardTask {
  std::optional<std::string> id;  // absent: the migration makes one from `id_prefix`
  std::string id_prefix;          // "card_" or "item_"
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> due_date;
  std::string status;
  std::string priority;
};

// The board's tasks, or nothing when the content is not a board. A board whose array holds
// anything but objects is not taken for a board, so no content is lost.
std::optional<std::vector<BoardTask>> parse_board(std::string_view content);

BoardTask task_from_card(const Json& card);
BoardTask task_from_item(const Json& item);

// 'Done', 'In Progress' or 'To Do'.
std::string card_status(const Json& card);
std::string item_status(const Json& item);
// 'Done', 'To Do', 'In Progress' or 'None'; NULL gives 'None'.
std::string old_task_status(const std::optional<std::string>& status);
// 'Low', 'Medium', 'High', 'Urgent' or 'None'; NULL gives 'None'.
std::string legacy_priority(const std::optional<std::string>& priority);

}  // namespace kestry::db
