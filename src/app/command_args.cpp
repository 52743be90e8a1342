/*
 * Looks up one argument of a command call and turns a failure into a text that names both key and
 * command. `find_arg` settles presence, null and payload kind for the decoders, which then read
 * the value it points to.
 */
#include "app/command_args.h"

namespace kestry::app {

std::string_view arg_kind_name(ArgKind kind) {
  switch (kind) {
    case ArgKind::text: return "text";
    case ArgKind::optional_text: return "optional text";
    case ArgKind::boolean: return "boolean";
    case ArgKind::optional_boolean: return "optional boolean";
    case ArgKind::text_list: return "list of texts";
    case ArgKind::optional_text_list: return "optional list of texts";
    case ArgKind::optional_u32: return "optional u32";
    case ArgKind::optional_u64: return "optional u64";
    case ArgKind::json_value: return "JSON value";
    case ArgKind::optional_json_value: return "optional JSON value";
    case ArgKind::record: return "record";
  }
  return "unknown";
}

namespace detail {

Error arg_error(const std::string& key, std::string_view command, const std::string& detail) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += detail;
  return fail(std::move(text));
}

// The result points into `args`, so it is valid only while that object lives unchanged. A null
// pointer is a success meaning absent; it cannot occur when `required` is true, which lets those
// decoders dereference without a check.
Result<const Json*> find_arg(const Json& args, const std::string& key, std::string_view command,
                             bool required, bool null_is_absent) {
  const std::string name(command);
  // Tested first, because a binary value is not an object and an optional argument would otherwise
  // pass as absent.
  if (args.is_binary()) {
    return arg_error(key, command,
                     "command " + name + " expected a value for key " + key +
                         " but the IPC call used a bytes payload");
  }
  const Json* value = nullptr;
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end()) value = &*it;
  }
  if (value != nullptr && null_is_absent && value->is_null()) value = nullptr;
  if (value == nullptr && required) {
    return arg_error(key, command, "command " + name + " missing required key " + key);
  }
  return value;
}

Result<Json> UnreadRecordArg::decode(const Json& args, std::string_view command) const {
  auto found = find_arg(args, key, command, /*required=*/true, /*null_is_absent=*/false);
  if (!found) return found.error();
  const Json& value = **found;
  // Null was kept by the lookup, so it fails here as a wrong type.
  if (!value.is_object() && !value.is_array()) {
    return arg_error(key, command, json::invalid_type(value, "struct " + name).message);
  }
  return value;
}

}  // namespace detail
}  // namespace kestry::app
