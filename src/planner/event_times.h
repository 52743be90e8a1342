// The end an event gets when it is created without one: an hour after its start, in the form
// of the start, or the start itself when the start is in no form read here.
//
//   "09:30" -> "10:30"   "23:30" -> "00:30" (the day is not advanced)
//   "2025-03-01T23:30:00" -> "2025-03-02T00:30:00"   "2025-03-01 09:00" -> "2025-03-01 10:00"
//
// Thread-safety: pure functions.
#pragma once

#include <string>

namespace kestry::planner {

std::string derived_end_time(const std::string& start);

}  // namespace kestry::planner
