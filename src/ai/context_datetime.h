// Reading the moment of a task's due text or an event's date and start time, in the shapes
// users and other parts store them: RFC 3339 instants, local "YYYY-MM-DD[T ]HH:MM[:SS[.f]]",
// a bare date (with a default time of day) or a bare time (today).
//
// Every format must match the whole text. A local time repeated when clocks go back takes the
// earlier instant; one skipped when they go forward does not parse.
//
// Thread-safety: pure functions.
#pragma once

#include <date/date.h>

#include <optional>
#include <string_view>

#include "ai/local_time.h"
#include "ai/time_of_day.h"

namespace kestry::ai {

// Trimmed texts, empty ones absent. A full date-time in the time text, then in the date text;
// else the date part (the date text up to its first "T" and first space, or the first 10 bytes
// of a time text shaped "YYYY-MM-DD...") at `parse_time_of_day(time)` or `default_time`; else
// `today` at `parse_time_of_day(time)`; else nothing.
std::optional<Instant> parse_context_datetime(std::optional<std::string_view> date_text,
                                              std::optional<std::string_view> time_text,
                                              date::year_month_day today, TimeOfDay default_time,
                                              const date::time_zone* zone);

}  // namespace kestry::ai
