// Strict reading of JSON records: command arguments, the configuration file, stored records.
//
// One set of rules for every record: keys match exactly (a field may have aliases), keys
// outside the record are skipped whatever their value, a field given twice is refused, null and
// a missing key both mean absent for an optional field, and a record may also come as a JSON
// array of its fields in field order. Errors are one text, without a position:
//
//   invalid type: <found>, expected <what>        wrong JSON kind
//   invalid value: integer `-1`, expected u32     number out of the kind's range
//   invalid length 3, expected struct Point with 2 elements
//   duplicate field `<key>`                       missing field `<key>`
//
// A record type declares its fields once:
//
//   struct Point {
//     int64_t x = 0;
//     std::optional<uint32_t> y;
//     static const json::RecordReader<Point>& json_reader() {
//       static const auto reader =
//           json::RecordReader<Point>("Point").required("x", &Point::x).optional("y", &Point::y);
//       return reader;
//     }
//   };
//   Result<Point> p = Point::json_reader().parse(text);    // or read_value<Point>(value)
//
// A key repeated inside one object is only visible in text read with `parse_strict` (or
// `RecordReader::parse`); a value parsed with `parse_json` kept the last occurrence, so there
// only a key together with one of its aliases can be a duplicate.
//
// Thread-safety: a built RecordReader is immutable; reading from any number of threads is fine.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kestry::json {

// Parses text keeping every occurrence of a key repeated in an object, in document order, so
// that record readers can refuse them. White space around the value is allowed; anything after
// it, a byte-order mark and invalid UTF-8 are refused with the parser's message.
Result<Json> parse_strict(std::string_view text);

// The value as the error texts name it: null, boolean `true`, integer `5`, floating point `1.5`,
// string "abc", sequence or map.
std::string describe_value(const Json& v);

// "invalid type: <found>, expected <expected>"
Error invalid_type(const Json& found, std::string_view expected);
// "invalid value: integer `-1`, expected u32"
Error invalid_integer_value(const Json& found, std::string_view expected);
// "invalid length <n>, expected struct <Name> with <k> elements"
Error invalid_length(size_t n, std::string_view record_name, size_t k);
// "duplicate field `<key>`"
Error duplicate_field(std::string_view key);
// "missing field `<key>`"
Error missing_field(std::string_view key);

template <class R>
class RecordReader;

// Reads a value of type T. Supported, with the name used in type errors:
//   std::string ("a string"), bool ("a boolean"), signed and unsigned integers ("i64", "u32",
//   ...; a float is a type error, a number outside the kind's range an invalid value), double
//   ("f64"; integers accepted), Json (any value; a key repeated in strict text keeps its last
//   value), std::vector<T> ("a sequence"), std::map<std::string, T> ("a map"; a key repeated in
//   strict text: the last value wins), std::optional<T> (null -> nullopt) and every record type
//   R with `static const RecordReader<R>& json_reader();` ("struct <Name>").
template <class T>
Result<T> read_value(const Json& v);

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class T>
struct is_string_map : std::false_type {};
template <class T, class C, class A>
struct is_string_map<std::map<std::string, T, C, A>> : std::true_type {};

template <class T>
concept JsonRecord = requires {
  { T::json_reader() } -> std::convertible_to<const RecordReader<T>&>;
};

template <class T>
inline constexpr bool always_false = false;

// The value again, with every object keeping only the last value of a repeated key.
Json without_repeated_keys(const Json& v);

template <class T>
constexpr std::string_view integer_kind() {
  constexpr bool is_signed = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1: return is_signed ? "i8" : "u8";
    case 2: return is_signed ? "i16" : "u16";
    case 4: return is_signed ? "i32" : "u32";
    default: return is_signed ? "i64" : "u64";
  }
}

template <class T>
Result<T> read_integer(const Json& v) {
  constexpr std::string_view kind = integer_kind<T>();
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return invalid_integer_value(v, kind);
    }
    return static_cast<T>(n);
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<T>::max()) {
        return invalid_integer_value(v, kind);
      }
    } else {
      if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) {
        return invalid_integer_value(v, kind);
      }
    }
    return static_cast<T>(n);
  }
  return invalid_type(v, kind);
}

enum class Presence { optional, required, defaulted };

// The untyped half of a RecordReader: the record's name, its field keys and aliases, and the
// walk over an object or array that hands each present field's value to `read_field`.
class RecordLayout {
 public:
  using FieldReader = std::function<Status(size_t field, const Json& value)>;

  explicit RecordLayout(std::string name) : name_(std::move(name)) {}

  void add(std::string key, std::vector<std::string> aliases, Presence presence);
  Status read(const Json& value, const FieldReader& read_field) const;

  const std::string& name() const { return name_; }
  size_t size() const { return fields_.size(); }

 private:
  struct Field {
    std::string key;
    Presence presence;
  };
  std::string name_;
  std::vector<Field> fields_;
  std::unordered_map<std::string, size_t> index_;  // every key and alias -> field
};

}  // namespace detail

// The declared fields of record type R (default-constructible). Fields are declared in the
// record's field order, which is also the order of the array form.
template <class R>
class RecordReader {
 public:
  explicit RecordReader(std::string name) : layout_(std::move(name)) {}

  // Optional field: missing or null -> nullopt.
  template <class F>
  RecordReader& optional(std::string key, std::optional<F> R::*member,
                         std::vector<std::string> aliases = {}) {
    return add(std::move(key), std::move(aliases), detail::Presence::optional,
               [member](R& record, const Json& v) -> Status {
                 if (v.is_null()) {
                   (record.*member).reset();
                   return {};
                 }
                 auto value = read_value<F>(v);
                 if (!value) return value.error();
                 record.*member = std::move(*value);
                 return {};
               });
  }

  // Required field: missing -> missing field error; null -> the type's invalid-type error.
  template <class F>
  RecordReader& required(std::string key, F R::*member, std::vector<std::string> aliases = {}) {
    return add(std::move(key), std::move(aliases), detail::Presence::required, assign(member));
  }

  // Field with a default: missing (also at the end of the array form) -> the member keeps the
  // value the record was initialised with; null -> the type's invalid-type error.
  template <class F>
  RecordReader& defaulted(std::string key, F R::*member, std::vector<std::string> aliases = {}) {
    return add(std::move(key), std::move(aliases), detail::Presence::defaulted, assign(member));
  }

  // Reads the object form or the array form.
  Result<R> read(const Json& value) const {
    R record{};
    Status status = layout_.read(
        value, [&](size_t field, const Json& v) { return readers_[field](record, v); });
    if (!status) return status.error();
    return record;
  }

  // parse_strict, then read.
  Result<R> parse(std::string_view text) const {
    auto value = parse_strict(text);
    if (!value) return value.error();
    return read(*value);
  }

  const std::string& name() const { return layout_.name(); }
  size_t field_count() const { return layout_.size(); }

 private:
  using Reader = std::function<Status(R&, const Json&)>;

  template <class F>
  static Reader assign(F R::*member) {
    return [member](R& record, const Json& v) -> Status {
      auto value = read_value<F>(v);
      if (!value) return value.error();
      record.*member = std::move(*value);
      return {};
    };
  }

  RecordReader& add(std::string key, std::vector<std::string> aliases, detail::Presence presence,
                    Reader reader) {
    layout_.add(std::move(key), std::move(aliases), presence);
    readers_.push_back(std::move(reader));
    return *this;
  }

  detail::RecordLayout layout_;
  std::vector<Reader> readers_;
};

template <class T>
Result<T> read_value(const Json& v) {
  if constexpr (std::is_same_v<T, Json>) {
    return detail::without_repeated_keys(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return invalid_type(v, "a string");
    return v.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) return invalid_type(v, "a boolean");
    return v.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    return detail::read_integer<T>(v);
  } else if constexpr (std::is_same_v<T, double>) {
    if (!v.is_number()) return invalid_type(v, "f64");
    return v.get<double>();
  } else if constexpr (detail::is_optional<T>::value) {
    if (v.is_null()) return T{};
    auto value = read_value<typename T::value_type>(v);
    if (!value) return value.error();
    return T(std::move(*value));
  } else if constexpr (detail::is_vector<T>::value) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    T items;
    items.reserve(v.size());
    for (const Json& element : v.get_ref<const Json::array_t&>()) {
      auto item = read_value<typename T::value_type>(element);
      if (!item) return item.error();
      items.push_back(std::move(*item));
    }
    return items;
  } else if constexpr (detail::is_string_map<T>::value) {
    if (!v.is_object()) return invalid_type(v, "a map");
    T map;
    for (const auto& [key, element] : v.get_ref<const Json::object_t&>()) {
      auto item = read_value<typename T::mapped_type>(element);
      if (!item) return item.error();
      map.insert_or_assign(key, std::move(*item));
    }
    return map;
  } else if constexpr (detail::JsonRecord<T>) {
    return T::json_reader().read(v);
  } else {
    static_assert(detail::always_false<T>, "no JSON reader for this type");
  }
}

}  // namespace kestry::json
