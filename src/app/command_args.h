// The arguments of a command: each one a JSON key of the call's arguments object and a kind,
// decoded in the command's order; the first failure ends the call with one of these texts:
//
//   invalid args `<key>` for command `<name>`: command <name> missing required key <key>
//   invalid args `<key>` for command `<name>`: command <name> expected a value for key <key>
//       but the IPC call used a bytes payload
//   invalid args `<key>` for command `<name>`: <the JSON reader's text>
//
// A kind whose name starts with "optional" gives absent for a missing key and for null; every
// other kind requires the key, and null is a wrong type for it (a JSON value takes null as
// itself). Keys nobody asks for are ignored. A call whose arguments are a raw byte body (a
// binary Json) fails on its first argument; arguments that are not an object hold no keys.
//
// An argument is declared with one of the builders below; its `type` is what the body gets:
//
//   arg::text("relativePath")                         std::string
//   arg::optional_u32("width")                        std::optional<uint32_t>
//   arg::record("settings", "AppConfig", &app_config_from_value)   config::AppConfig
//   arg::record("task", "CreateTaskPayload")          Json (object or array; its reader is the
//                                                     owner's and not built yet)
//
// Thread-safety: the builders and decoders are pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::app {

enum class ArgKind {
  text,
  optional_text,
  boolean,
  optional_boolean,
  text_list,
  optional_text_list,
  optional_u32,
  optional_u64,
  json_value,
  optional_json_value,
  record,
};

// "text", "optional text", ..., "record".
std::string_view arg_kind_name(ArgKind kind);

// What the table says of one argument.
struct ArgSpec {
  std::string key;
  ArgKind kind;
  std::string record;  // the record's name, for kind `record`

  bool operator==(const ArgSpec&) const = default;
};

namespace detail {

// Finds `key` in `args`: the value, nothing when the key is missing (or the value is null and
// `null_is_absent`), or the decoding error of a missing required key or a bytes payload.
Result<const Json*> find_arg(const Json& args, const std::string& key, std::string_view command,
                             bool required, bool null_is_absent);

// "invalid args `<key>` for command `<name>`: <detail>"
Error arg_error(const std::string& key, std::string_view command, const std::string& detail);

// Reads a required value or an optional one (missing and null: absent) with read_value<T>.
template <class T>
Result<T> decode_required(const Json& args, const std::string& key, std::string_view command) {
  auto found = find_arg(args, key, command, /*required=*/true, /*null_is_absent=*/false);
  if (!found) return found.error();
  auto value = json::read_value<T>(**found);
  if (!value) return arg_error(key, command, value.message());
  return value;
}

template <class T>
Result<std::optional<T>> decode_optional(const Json& args, const std::string& key,
                                         std::string_view command) {
  auto found = find_arg(args, key, command, /*required=*/false, /*null_is_absent=*/true);
  if (!found) return found.error();
  if (*found == nullptr) return std::optional<T>();
  auto value = json::read_value<T>(**found);
  if (!value) return arg_error(key, command, value.message());
  return std::optional<T>(std::move(*value));
}

// An argument of a plain kind: the C++ type the body gets and the table's kind.
template <class T, ArgKind Kind, bool Optional>
struct PlainArg {
  using type = std::conditional_t<Optional, std::optional<T>, T>;
  std::string key;

  ArgSpec signature() const { return ArgSpec{key, Kind, {}}; }
  Result<type> decode(const Json& args, std::string_view command) const {
    if constexpr (Optional) {
      return decode_optional<T>(args, key, command);
    } else {
      return decode_required<T>(args, key, command);
    }
  }
};

// A named record read by its own reader.
template <class R>
struct RecordArg {
  using type = R;
  std::string key;
  std::string name;
  Result<R> (*read)(const Json&);

  ArgSpec signature() const { return ArgSpec{key, ArgKind::record, name}; }
  Result<R> decode(const Json& args, std::string_view command) const {
    auto found = find_arg(args, key, command, /*required=*/true, /*null_is_absent=*/false);
    if (!found) return found.error();
    auto value = read(**found);
    if (!value) return arg_error(key, command, value.message());
    return value;
  }
};

// A named record whose reader is not built yet: only its shape (object or array) is checked,
// and the body gets the JSON value.
struct UnreadRecordArg {
  using type = Json;
  std::string key;
  std::string name;

  ArgSpec signature() const { return ArgSpec{key, ArgKind::record, name}; }
  Result<Json> decode(const Json& args, std::string_view command) const;
};

}  // namespace detail

namespace arg {

using Text = detail::PlainArg<std::string, ArgKind::text, false>;
using OptionalText = detail::PlainArg<std::string, ArgKind::optional_text, true>;
using Boolean = detail::PlainArg<bool, ArgKind::boolean, false>;
using OptionalBoolean = detail::PlainArg<bool, ArgKind::optional_boolean, true>;
using TextList = detail::PlainArg<std::vector<std::string>, ArgKind::text_list, false>;
using OptionalTextList =
    detail::PlainArg<std::vector<std::string>, ArgKind::optional_text_list, true>;
using OptionalU32 = detail::PlainArg<uint32_t, ArgKind::optional_u32, true>;
using OptionalU64 = detail::PlainArg<uint64_t, ArgKind::optional_u64, true>;
using JsonValue = detail::PlainArg<Json, ArgKind::json_value, false>;
using OptionalJsonValue = detail::PlainArg<Json, ArgKind::optional_json_value, true>;

inline Text text(std::string key) { return {std::move(key)}; }
inline OptionalText optional_text(std::string key) { return {std::move(key)}; }
inline Boolean boolean(std::string key) { return {std::move(key)}; }
inline OptionalBoolean optional_boolean(std::string key) { return {std::move(key)}; }
inline TextList text_list(std::string key) { return {std::move(key)}; }
inline OptionalTextList optional_text_list(std::string key) { return {std::move(key)}; }
inline OptionalU32 optional_u32(std::string key) { return {std::move(key)}; }
inline OptionalU64 optional_u64(std::string key) { return {std::move(key)}; }
inline JsonValue json_value(std::string key) { return {std::move(key)}; }
inline OptionalJsonValue optional_json_value(std::string key) { return {std::move(key)}; }

template <class R>
detail::RecordArg<R> record(std::string key, std::string name, Result<R> (*read)(const Json&)) {
  return {std::move(key), std::move(name), read};
}
inline detail::UnreadRecordArg record(std::string key, std::string name) {
  return {std::move(key), std::move(name)};
}

}  // namespace arg
}  // namespace kestry::app
