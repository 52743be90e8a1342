// One positional parameter of a statement, and the list a query binds.
//
//   query_row_exists(conn, "SELECT 1 FROM pages WHERE id = ?", {page_id});
//
// Absent optionals bind as NULL. Integers bind as 64-bit values (unsigned values above the
// signed range wrap); texts are copied, so temporaries are safe.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestry::db {

class SqlValue {
 public:
  using Storage = std::variant<std::monostate, int64_t, double, std::string>;

  SqlValue(std::nullptr_t) {}
  SqlValue(std::nullopt_t) {}
  template <std::integral I>
  SqlValue(I value) : value_(static_cast<int64_t>(value)) {}
  SqlValue(double value) : value_(value) {}
  SqlValue(const char* text) : value_(std::string(text)) {}
  SqlValue(std::string text) : value_(std::move(text)) {}
  SqlValue(std::string_view text) : value_(std::string(text)) {}
  SqlValue(const std::optional<std::string>& text) {
    if (text) value_ = *text;
  }
  SqlValue(const std::optional<int64_t>& number) {
    if (number) value_ = *number;
  }

  const Storage& storage() const { return value_; }

 private:
  Storage value_;
};

using Params = std::vector<SqlValue>;

}  // namespace kestry::db
