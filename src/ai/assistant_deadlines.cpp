/*
 * Lists dated tasks as JSON objects for the assistant, up to a last day counted from now. One
 * overload opens the workspace database and hands its connection to the other, which filters rows
 * by status and by the day read from their due date text.
 */
#include "ai/assistant_deadlines.h"

#include <algorithm>

#include "db/assistant_rows.h"
#include "db/workspace_db.h"

namespace kestry::ai {
namespace {

// Reads year, month and day, ignoring what follows a 'T' or space: "2025-3-5T10:00" is cut to
// "2025-3-5", whose 8 characters are the shortest form accepted.
std::optional<date::sys_days> read_day(std::string_view text) {
  text = text.substr(0, text.find('T'));
  text = text.substr(0, text.find(' '));
  if (text.size() < 8) return std::nullopt;
  int parts[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int p = 0; p < 3; ++p) {
    const std::size_t start = at;
    const std::size_t max = p == 0 ? 4 : 2;
    while (at < text.size() && at - start < max && text[at] >= '0' && text[at] <= '9') {
      parts[p] = parts[p] * 10 + (text[at] - '0');
      ++at;
    }
    // The year needs exactly four digits; month and day may have one or two.
    if (at == start || (p == 0 && at - start != 4)) return std::nullopt;
    if (p < 2) {
      if (at >= text.size() || text[at] != '-') return std::nullopt;
      ++at;
    }
  }
  if (at != text.size()) return std::nullopt;
  const date::year_month_day ymd{date::year(parts[0]), date::month(static_cast<unsigned>(parts[1])),
                                 date::day(static_cast<unsigned>(parts[2]))};
  // Digits alone can still name no real day, such as 2025-02-30.
  if (!ymd.ok()) return std::nullopt;
  return date::sys_days(ymd);
}

}  // namespace

std::vector<ToolJson> list_tasks_for_assistant(const std::optional<std::string>& workspace,
                                               std::int64_t days_ahead,
                                               const std::optional<std::string>& status,
                                               Instant now) {
  auto conn = db::open_workspace_db(workspace);
  // A database that fails to open gives the same empty list as one without matching tasks.
  if (!conn) return {};
  return list_tasks_for_assistant(*conn, days_ahead, status, now);
}

std::vector<ToolJson> list_tasks_for_assistant(const db::Connection& conn,
                                               std::int64_t days_ahead,
                                               const std::optional<std::string>& status,
                                               Instant now, std::size_t count) {
  // The clamp bounds the day arithmetic below; a negative count puts the last day before today.
  const std::int64_t days = std::clamp(days_ahead, -kMaxDaysAhead, kMaxDaysAhead);
  const date::sys_days last = date::floor<date::days>(now) + date::days(days);
  const auto is_done = [](const db::DatedTaskRow& row) {
    return row.status == "Done" || row.status == "completed";
  };
  const auto keep = [&](const db::DatedTaskRow& row) {
    const bool done = is_done(row);
    // Any other status, or none, filters nothing here.
    if (status == "pending" && done) return false;
    if (status == "completed" && !done) return false;
    auto day = read_day(row.due_date);
    // Overdue tasks stay, as do those whose date can't be read; the last day itself is included.
    return !(day && *day > last);
  };
  std::vector<ToolJson> out;
  for (auto& row : db::list_dated_task_rows(conn, keep, count)) {
    ToolJson o = ToolJson::object();
    o["source"] = row.page_title ? *row.page_title : row.page_id ? *row.page_id : "Workspace";
    o["type"] = "task";
    o["status"] = is_done(row) ? "completed" : "pending";
    o["title"] = std::move(row.title);
    o["dueDate"] = std::move(row.due_date);
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace kestry::ai
