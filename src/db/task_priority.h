// The priorities the task table accepts, in its own spelling ("None", "Low", "Medium", "High",
// "Urgent"), found from a name in any case: the front end and the assistant's plans write them
// in lower case, older boards in either.
//
// Thread-safety: pure function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::db {

std::optional<std::string> task_priority_named(std::string_view name);

}  // namespace kestry::db
