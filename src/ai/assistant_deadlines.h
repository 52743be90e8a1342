// The assistant's deadline list: every task with a due date, as the small objects the task
// tools and the context report show ({dueDate, source, status, title, type}), kept when its
// date is on or before today (UTC) plus the day count, or cannot be read.
//
// Thread-safety: opens its own connection, or runs on the caller's; read-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ai/context_items.h"
#include "ai/local_time.h"
#include "db/connection.h"

namespace kestry::ai {

// Day counts are held within +-100 years so today plus the count stays a calendar date.
inline constexpr std::int64_t kMaxDaysAhead = 36'500;

// `status`: "pending", "completed", or anything else (absent included) for all. An empty list
// when the database cannot be opened.
std::vector<ToolJson> list_tasks_for_assistant(const std::optional<std::string>& workspace,
                                               std::int64_t days_ahead,
                                               const std::optional<std::string>& status,
                                               Instant now);
// The same on an open connection, ending after the first `count` tasks.
std::vector<ToolJson> list_tasks_for_assistant(
    const db::Connection& conn, std::int64_t days_ahead, const std::optional<std::string>& status,
    Instant now, std::size_t count = std::numeric_limits<std::size_t>::max());

}  // namespace kestry::ai
