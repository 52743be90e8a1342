#include "sync/oplog_entry.h"

#include <utility>

#include "common/json_record.h"
#include "sync/workspace_op_codec.h"

namespace kestry::sync {
namespace {

// The entry's own fields; the operation is read on its own, as a tagged value.
struct EntryFields {
  std::string device_id;
  std::uint64_t seq = 0;
  std::string hlc;
  Json op;
  static const json::RecordReader<EntryFields>& json_reader() {
    static const auto reader = json::RecordReader<EntryFields>("OpLogEntry")
                                   .required("device_id", &EntryFields::device_id)
                                   .required("seq", &EntryFields::seq)
                                   .required("hlc", &EntryFields::hlc)
                                   .required("op", &EntryFields::op);
    return reader;
  }
};

// The operation's value as it stood in the text, repeated keys included (the entry reader's
// Json field keeps only the last value of a repeated key, which would hide a second "type").
const Json* raw_op(const Json& entry) {
  if (entry.is_array()) return entry.size() == 4 ? &entry[3] : nullptr;
  const Json* op = nullptr;
  for (const auto& [key, element] : entry.get_ref<const Json::object_t&>()) {
    if (key == "op") op = &element;
  }
  return op;
}

}  // namespace

std::string serialize_oplog_entry(const OpLogEntry& entry) {
  Json out = Json::object();
  out["device_id"] = entry.device_id;
  out["seq"] = entry.seq;
  out["hlc"] = entry.hlc;
  out["op"] = workspace_op_to_json(entry.op);
  return dump_json(out);
}

Result<OpLogEntry> parse_oplog_entry(std::string_view bytes) {
  auto value = json::parse_strict(bytes);
  if (!value) return value.error();
  auto fields = EntryFields::json_reader().read(*value);
  if (!fields) return fields.error();
  auto op = workspace_op_from_json(*raw_op(*value));
  if (!op) return op.error();
  return OpLogEntry{std::move(fields->device_id), fields->seq, std::move(fields->hlc),
                    std::move(*op)};
}

}  // namespace kestry::sync
