/*
 * Works out a default end time by trying the accepted forms of a start in turn, adding an hour to
 * the first that fits and writing the result in that same form.
 */
#include "planner/event_times.h"

#include <cstdio>

#include "db/reminder_time.h"

namespace kestry::planner {
namespace {

constexpr int64_t kHour = 3600;

std::string two_digits(unsigned n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02u", n);
  return text;
}

}  // namespace

std::string derived_end_time(const std::string& start) {
  // A time of day is read on an arbitrary day so that only its clock time is kept.
  if (auto at = db::read_local_moment("2000-01-01 " + start, "%Y-%m-%d %H:%M")) {
    const db::CivilTime end = db::civil_time(*db::shifted(*at, kHour));
    return two_digits(end.hour) + ":" + two_digits(end.minute);
  }
  for (const char* pattern : {"%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M"}) {
    auto at = db::read_local_moment(start, pattern);
    if (!at) continue;
    auto later = db::shifted(*at, kHour);
    // A moment that can't be shifted falls back to the start unchanged, just like an unreadable
    // one.
    if (!later) return start;
    const db::CivilTime end = db::civil_time(*later);
    const std::string day = db::local_date_text(*later);
    const std::string clock = two_digits(end.hour) + ":" + two_digits(end.minute);
    // Index 8 is the character right after "%Y-%m-%d", so it tells the two patterns apart: a 'T'
    // form keeps its seconds, the other has none.
    if (pattern[8] == 'T') return day + "T" + clock + ":" + two_digits(end.second);
    return day + " " + clock;
  }
  return start;
}

}  // namespace kestry::planner
