// The wall clock as Unix time, the form stored in records and files.
//
// Thread-safety: may be called from any thread.
#pragma once

#include <cstdint>

namespace kestry {

// Milliseconds since 1970-01-01T00:00:00Z by the system clock (it may step backwards).
std::int64_t unix_millis_now();

// Whole seconds since 1970-01-01T00:00:00Z, rounded down.
std::int64_t unix_seconds_now();

}  // namespace kestry
