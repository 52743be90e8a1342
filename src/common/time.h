// The wall clock as Unix time, the form stored in records and files.
//
// Thread-safety: may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace kestry {

// Milliseconds since 1970-01-01T00:00:00Z by the system clock (it may step backwards).
std::int64_t unix_millis_now();

// Whole seconds since 1970-01-01T00:00:00Z, rounded down.
std::int64_t unix_seconds_now();

// The current UTC time in RFC 3339 form with the offset "+00:00"; the fraction of the second
// has 3, 6 or 9 digits, the fewest that hold it, and is left out when zero.
std::string utc_now_rfc3339();

}  // namespace kestry
