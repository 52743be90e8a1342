// Reading a time of day from the loose texts tasks and events carry: "14:30", "2:05 PM",
// "2pm", "2025-03-01T09:15:00Z" and so on.
//
// Thread-safety: pure functions.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace kestry::ai {

struct TimeOfDay {
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  std::chrono::seconds since_midnight() const {
    return std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);
  }
  bool operator==(const TimeOfDay&) const = default;
};

// Trimmed; after a "T" only what follows it (trailing "Z"s removed), after a leading
// "YYYY-MM-DD " only what follows that. Then, against the whole rest, "%H:%M:%S", "%H:%M",
// "%I:%M:%S %p", "%I:%M %p", "%I:%M:%S%p", "%I:%M%p"; failing those a loose reading of
// hour[:minute[:second]] with an optional AM or PM, where unreadable minutes and seconds count
// as 0. Absent when nothing gives a valid time.
std::optional<TimeOfDay> parse_time_of_day(std::optional<std::string_view> text);

}  // namespace kestry::ai
