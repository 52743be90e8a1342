// Local stand-in for the shared strict record reader, kept only until it lands on main; the
// merge replaces this file with the real one. Only what the user profile needs: optional text
// fields, object or array form.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kestry::json {

template <class R>
class RecordReader {
 public:
  explicit RecordReader(std::string name) : name_(std::move(name)) {}

  RecordReader& optional(std::string key, std::optional<std::string> R::*member) {
    fields_.push_back({std::move(key), member});
    return *this;
  }

  Result<R> read(const Json& value) const {
    R record{};
    if (value.is_array()) {
      if (value.size() > fields_.size())
        return fail("invalid length " + std::to_string(value.size()) + ", expected struct " + name_);
      for (size_t i = 0; i < value.size(); ++i) {
        if (auto s = set(record, fields_[i], value[i]); !s) return s.error();
      }
      return record;
    }
    if (!value.is_object()) return fail("invalid type: expected struct " + name_);
    for (const auto& field : fields_) {
      auto it = value.find(field.key);
      if (it == value.end()) continue;
      if (auto s = set(record, field, *it); !s) return s.error();
    }
    return record;
  }

  Result<R> parse(std::string_view text) const {
    std::vector<std::vector<std::string>> open_objects;
    bool duplicate = false;
    auto track = [&](int, nlohmann::ordered_json::parse_event_t event,
                     nlohmann::ordered_json& parsed) {
      using E = nlohmann::ordered_json::parse_event_t;
      if (event == E::object_start) open_objects.emplace_back();
      if (event == E::object_end && !open_objects.empty()) open_objects.pop_back();
      if (event == E::key && !open_objects.empty()) {
        auto& keys = open_objects.back();
        const auto key = parsed.get<std::string>();
        for (const auto& k : keys) duplicate = duplicate || k == key;
        keys.push_back(key);
      }
      return true;
    };
    Json value;
    try {
      value = Json::parse(text.begin(), text.end(), track);
    } catch (const nlohmann::json::exception& e) {
      return fail(e.what());
    }
    if (duplicate) return fail("duplicate field in struct " + name_);
    return read(value);
  }

 private:
  struct Field {
    std::string key;
    std::optional<std::string> R::*member;
  };
  static Status set(R& record, const Field& field, const Json& v) {
    if (v.is_null()) return {};
    if (!v.is_string()) return fail("invalid type: expected a string");
    record.*field.member = v.get<std::string>();
    return {};
  }
  std::string name_;
  std::vector<Field> fields_;
};

}  // namespace kestry::json
