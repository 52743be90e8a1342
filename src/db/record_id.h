// Ids that a writer makes up for a new record: a prefix, "_", the Unix time in milliseconds,
// "_" and 32 random bits, so that two devices writing at the same moment do not collide.
//
//   task_1700000000000_0a3f5c21     (task, ev: always 8 hexadecimal digits)
//   tag_1700000000000_a3f5c21       (cal, img, sub, tag: hexadecimal without leading zeros)
//   dict_1700000000000_171138081    (dict: decimal)
//
// Within one database the milliseconds are counted up until no row of the record's table has
// the id, so two creates in one millisecond (quick add, paste, import) make two records.
// Nothing parses these ids; callers may also store ids of their own choosing.
//
// Thread-safety: runs on the caller's connection, under the caller's write lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace kestry::db {

enum class IdSuffix { hex8, hex, decimal };

struct IdShape {
  std::string_view prefix;
  std::string_view table;  // the table whose `id` column the id must not repeat
  IdSuffix suffix;
};

inline constexpr IdShape kTaskId{"task", "tasks", IdSuffix::hex8};
inline constexpr IdShape kEventId{"ev", "events", IdSuffix::hex8};
inline constexpr IdShape kCalendarId{"cal", "calendars", IdSuffix::hex};
inline constexpr IdShape kImageId{"img", "images", IdSuffix::hex};
inline constexpr IdShape kSubtaskId{"sub", "subtasks", IdSuffix::hex};
inline constexpr IdShape kTagId{"tag", "tags", IdSuffix::hex};
inline constexpr IdShape kDictionaryId{"dict", "custom_dictionaries", IdSuffix::decimal};

// The id of `shape` for these milliseconds (a negative clock counts as 0) and random bits.
std::string format_record_id(const IdShape& shape, int64_t millis, uint32_t random);

// A new id that no row of the shape's table has, from the current time and fresh random bits.
std::string new_record_id(const Connection& conn, const IdShape& shape);

// The same from a given start time and random source, for tests of the counting.
std::string new_record_id(const Connection& conn, const IdShape& shape, int64_t millis,
                          const std::function<uint32_t()>& random);

}  // namespace kestry::db
