#include "common/json_record.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/json_text_parser.h"

namespace kestry::json {
namespace {

// The shortest text that reads back as the same double, laid out as the JSON reader of the
// original error texts lays it out: plain decimals up to 16 integer digits ("2.0", "0.001"),
// exponent form beyond ("1e300", "1.5e-7").
std::string format_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string out = std::signbit(value) ? "-" : "";
  value = std::fabs(value);
  if (value == 0) return out + "0.0";

  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<size_t>(written.ptr - buffer));  // "d.ddde-XX"
  const size_t e = scientific.find('e');
  std::string digits(1, scientific[0]);
  if (e > 1) digits.append(scientific.substr(2, e - 2));
  std::string_view exponent_text = scientific.substr(e + 1);
  const bool negative_exponent = exponent_text.front() == '-';
  if (exponent_text.front() == '+' || negative_exponent) exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (negative_exponent) exponent = -exponent;

  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  if (point >= length && point <= 16) {
    out += digits;
    out.append(static_cast<size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += digits.substr(0, static_cast<size_t>(point));
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

// A text quoted with the usual escapes; control characters (C0, DEL, C1) as \u{..}.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    unsigned control = 0x100;  // none
    switch (c) {
      case '\0': out += "\\0"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      control = c;
    } else if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        control = next;
        ++i;
      }
    }
    if (control != 0x100) {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u{%x}", control);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

}  // namespace

Result<Json> parse_strict(std::string_view text) {
  return parse_json_text(text, RepeatedKeys::keep_all);
}

std::string describe_value(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + format_float(v.get<double>()) + "`";
    case Json::value_t::string: return "string " + quote(v.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: break;
  }
  return "null";
}

Error invalid_type(const Json& found, std::string_view expected) {
  return fail("invalid type: " + describe_value(found) + ", expected " + std::string(expected));
}

Error invalid_integer_value(const Json& found, std::string_view expected) {
  return fail("invalid value: " + describe_value(found) + ", expected " + std::string(expected));
}

Error invalid_length(size_t n, std::string_view record_name, size_t k) {
  return fail("invalid length " + std::to_string(n) + ", expected struct " +
              std::string(record_name) + " with " + std::to_string(k) +
              (k == 1 ? " element" : " elements"));
}

Error duplicate_field(std::string_view key) {
  return fail("duplicate field `" + std::string(key) + "`");
}

Error missing_field(std::string_view key) {
  return fail("missing field `" + std::string(key) + "`");
}

namespace detail {

Json without_repeated_keys(const Json& v) {
  if (v.is_array()) {
    Json out = Json::array();
    for (const Json& element : v.get_ref<const Json::array_t&>()) {
      out.push_back(without_repeated_keys(element));
    }
    return out;
  }
  if (v.is_object()) {
    Json out = Json::object();
    for (const auto& [key, element] : v.get_ref<const Json::object_t&>()) {
      out[key] = without_repeated_keys(element);
    }
    return out;
  }
  return v;
}

void RecordLayout::add(std::string key, std::vector<std::string> aliases, Presence presence) {
  const size_t field = fields_.size();
  [[maybe_unused]] bool fresh = index_.emplace(key, field).second;
  assert(fresh && "a key or alias names two fields");
  for (auto& alias : aliases) {
    fresh = index_.emplace(std::move(alias), field).second;
    assert(fresh && "a key or alias names two fields");
  }
  fields_.push_back(Field{std::move(key), presence});
}

Status RecordLayout::read(const Json& value, const FieldReader& read_field) const {
  if (value.is_object()) {
    // In document order, so that the first fault in the text is the one reported.
    std::vector<bool> seen(fields_.size(), false);
    for (const auto& [key, element] : value.get_ref<const Json::object_t&>()) {
      const auto at = index_.find(key);
      if (at == index_.end()) continue;
      const size_t field = at->second;
      if (seen[field]) return duplicate_field(fields_[field].key);
      seen[field] = true;
      if (Status status = read_field(field, element); !status) return status;
    }
    for (size_t field = 0; field < fields_.size(); ++field) {
      if (!seen[field] && fields_[field].presence == Presence::required) {
        return missing_field(fields_[field].key);
      }
    }
    return {};
  }
  if (value.is_array()) {
    const auto& elements = value.get_ref<const Json::array_t&>();
    for (size_t field = 0; field < fields_.size(); ++field) {
      if (field < elements.size()) {
        if (Status status = read_field(field, elements[field]); !status) return status;
      } else if (fields_[field].presence != Presence::defaulted) {
        return invalid_length(field, name_, fields_.size());
      }
    }
    if (elements.size() > fields_.size()) {
      return invalid_length(elements.size(), name_, fields_.size());
    }
    return {};
  }
  return invalid_type(value, "struct " + name_);
}

}  // namespace detail
}  // namespace kestry::json
