#include "common/json_text_parser.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/unicode.h"

namespace kestry {
namespace {

// Builds a Json value from nlohmann's parse events. The stack holds the containers being
// filled; only the innermost one grows, so pointers to the outer ones stay valid.
class ValueBuilder {
 public:
  explicit ValueBuilder(RepeatedKeys repeated) : repeated_(repeated) {}

  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  // The parser hands over a negative integer here and a non-negative one as unsigned, so 0
  // arrives here only from "-0", whose sign only a double can keep.
  bool number_integer(std::int64_t value) {
    return value == 0 ? add(Json(-0.0)) : add(Json(value));
  }
  bool number_unsigned(std::uint64_t value) { return add(Json(value)); }
  bool number_float(double value, const std::string&) { return add(Json(value)); }
  bool string(std::string& value) { return add(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return stop("binary values are not JSON"); }
  bool start_object(std::size_t) { return open(Json(Json::value_t::object)); }
  bool key(std::string& key) {
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json(Json::value_t::array)); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; keep the readable rest.
    std::string_view what = e.what();
    if (!what.empty() && what.front() == '[') {
      const size_t end = what.find("] ");
      if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return stop(std::string(what));
  }

  Json& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  Json* place(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      auto& array = parent.get_ref<Json::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    auto& object = parent.get_ref<Json::object_t&>();
    if (repeated_ == RepeatedKeys::keep_all) {
      // Past ordered_map's own insert, which would find the earlier occurrence.
      object.Json::object_t::Container::emplace_back(std::move(key_), std::move(value));
      return &object.Json::object_t::Container::back().second;
    }
    Json& slot = object[key_];
    slot = std::move(value);
    return &slot;
  }

  bool add(Json value) {
    place(std::move(value));
    return true;
  }

  bool open(Json container) {
    if (stack_.size() + 1 >= kMaxJsonDepth) return stop("recursion limit exceeded");
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  bool stop(std::string message) {
    // Parser messages may quote the bytes that stopped the parse, which can be invalid UTF-8;
    // an error text must itself be valid text.
    error_ = sanitize_utf8(message);
    return false;
  }

  RepeatedKeys repeated_;
  Json root_;
  std::vector<Json*> stack_;
  std::string key_;
  std::string error_;
};

}  // namespace

Result<Json> parse_json_text(std::string_view text, RepeatedKeys repeated) {
  // nlohmann skips a leading byte-order mark; a JSON text has none.
  if (text.starts_with("\xEF\xBB\xBF")) {
    return fail("parse error at line 1, column 1: a byte-order mark is not allowed");
  }
  ValueBuilder builder(repeated);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) return fail(builder.error().empty() ? "invalid JSON" : builder.error());
  return std::move(builder.root());
}

}  // namespace kestry
