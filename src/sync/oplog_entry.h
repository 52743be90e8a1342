// One entry of a device's op-log: who made a change, its number and stamp, and the change.
//
// The JSON text is the only form in which an operation travels between devices:
//   {"device_id":"dev_…","seq":7,"hlc":"…","op":{"type":"deleteTask","id":"…"}}
// written compact, keys in this order, the operation's "type" first and then its fields in
// their declared order, an absent optional as null. Reading accepts the keys in any order (or
// the array forms of entry and operation), ignores keys it does not know, and refuses a key
// given twice, a missing required field, a wrong type or a tag it does not know; a refused
// entry is dropped whole by the caller.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "db/workspace_op.h"

namespace kestry::sync {

struct OpLogEntry {
  std::string device_id;
  std::uint64_t seq = 0;
  std::string hlc;
  db::WorkspaceOp op;
  bool operator==(const OpLogEntry&) const = default;
};

std::string serialize_oplog_entry(const OpLogEntry& entry);

// The error text only says why; callers skip the entry.
Result<OpLogEntry> parse_oplog_entry(std::string_view bytes);

}  // namespace kestry::sync
