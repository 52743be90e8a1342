/*
 * Words a reminder relative to the current local day and builds the keys that mark it as
 * announced. The body text passes its time and date to the formatter, which parses them, compares
 * calendar days and adds a clock time only when the source text holds one.
 */
#include "planner/reminder_phrase.h"

#include <algorithm>
#include <cctype>

namespace kestry::planner {
namespace {

// Rounds down also below zero, where plain division rounds towards zero: -1 gives (-1 - 86399) /
// 86400 = -1, the day before day 0.
int64_t day_of(const db::LocalMoment& m) {
  return m.seconds >= 0 ? m.seconds / 86400 : (m.seconds - 86399) / 86400;
}

// Hours 0 and 12 both show as 12: 0:05 becomes "12:05 AM" and 12:05 becomes "12:05 PM".
std::string clock_text(const db::CivilTime& c) {
  const unsigned hour = c.hour % 12 == 0 ? 12 : c.hour % 12;
  std::string minute = std::to_string(c.minute);
  if (minute.size() < 2) minute.insert(0, "0");
  return std::to_string(hour) + ":" + minute + (c.hour < 12 ? " AM" : " PM");
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

std::string format_reminder_when(const std::string& time, const std::optional<std::string>& date,
                                 const db::LocalMoment& now) {
  const bool has_date = date && !date->empty();
  // Three readings are tried in turn: the time with its date, the date text alone, then the time
  // with today's date. An empty date counts as none.
  auto moment = db::parse_reminder_datetime(
      time, has_date ? std::optional<std::string_view>(*date) : std::nullopt);
  if (!moment && has_date) moment = db::parse_reminder_datetime(*date, std::nullopt);
  if (!moment) moment = db::parse_reminder_datetime(time, db::local_date_text(now));
  if (!moment) return time.empty() ? date.value_or("") : time;

  std::string lower = time;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Keeps a date without a time from being given one: "2025-03-01" has no colon and gets no
  // suffix, while "14:30" or a date like "2025-03-01T09:00" does.
  const bool shows_time = contains(time, ":") || contains(lower, "am") || contains(lower, "pm") ||
                          (date && contains(*date, "T") && contains(*date, ":"));

  const db::CivilTime at = db::civil_time(*moment);
  const std::string suffix = shows_time ? " at " + clock_text(at) : "";
  // Counts calendar days, not elapsed hours: from 23:00 to 01:00 is two hours but one day, hence
  // "Tomorrow". Past days give a negative count and are shown as month and day.
  const int64_t days = day_of(*moment) - day_of(now);
  if (days == 0) return "Today" + suffix;
  if (days == 1) return "Tomorrow" + suffix;
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::string(kMonths[at.month - 1]) + " " + std::to_string(at.day) + suffix;
}

std::string announced_key(const db::Reminder& r, const std::string& today) {
  // A missing date leaves its part empty, as in "a1::14:30:2025-03-01".
  return r.id + ":" + r.date.value_or("") + ":" + r.time + ":" + today;
}

void prune_announced_reminders(AnnouncedReminders& announced, int64_t unix_now) {
  std::erase_if(announced, [&](const auto& entry) { return unix_now - entry.second >= 86400; });
}

std::string notification_body(const db::Reminder& r, const db::LocalMoment& now) {
  std::string type = r.item_type;
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return type + " \u2022 " +
         format_reminder_when(r.time, r.date.value_or(db::local_date_text(now)), now);
}

}  // namespace kestry::planner
