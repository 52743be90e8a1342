/*
 * Reads typed values from a statement's current row and refuses any value of another storage class
 * instead of letting SQLite convert it. The typed reads go through kind_at, which stops at an
 * earlier error or a bad index, and then check the kind before fetching; text is also checked as
 * UTF-8. They share one error slot, and since a failed row is not read again, the first error
 * stays. integer_or_zero goes around this path so that it records nothing.
 */
#include "db/row.h"

#include <sqlite3.h>

#include <limits>
#include <string_view>

namespace kestry::db {
namespace {

const char* kind_name(int sqlite_type) {
  switch (sqlite_type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

// Describes the first fault of invalid UTF-8 the way our text decoder reports it, or nothing
// when the bytes are valid.
std::optional<std::string> utf8_fault(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t width = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    // C0 and C1 could only start overlong forms and F5 and above would pass U+10FFFF, so they fall
    // to the last branch, as does a continuation byte with no lead byte before it.
    if (b >= 0xC2 && b <= 0xDF) {
      width = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      width = 3;
      // The narrowed second byte shuts out overlong forms after E0 and F0, the surrogates U+D800
      // to U+DFFF after ED, and values above U+10FFFF after F4.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      width = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return "invalid utf-8 sequence of 1 bytes from index " + std::to_string(i);
    }
    for (size_t k = 1; k < width; ++k) {
      if (i + k >= n) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
      const unsigned char c = p[i + k];
      const bool fits = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
      if (!fits) {
        // k counts the bytes that were still good: E2 28 reports 1 byte, E2 82 28 reports 2, both
        // from the index of E2. If the text ends after E2 82, the sequence is incomplete instead.
        return "invalid utf-8 sequence of " + std::to_string(k) + " bytes from index " +
               std::to_string(i);
      }
    }
    i += width;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Row::Kind> Row::kind_at(int index) {
  if (failed()) return std::nullopt;
  // Checked before the value is touched, because SQLite leaves the result of reading a column out
  // of range undefined.
  if (index < 0 || index >= sqlite3_column_count(stmt_)) {
    error_ = DbError::row(DbErrorKind::invalid_column_index,
                          "Invalid column index: " + std::to_string(index));
    return std::nullopt;
  }
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER:
      return Kind::integer;
    case SQLITE_FLOAT:
      return Kind::real;
    case SQLITE_TEXT:
      return Kind::text;
    case SQLITE_BLOB:
      return Kind::blob;
    default:
      return Kind::null;
  }
}

void Row::type_error(int index) {
  const char* name = sqlite3_column_name(stmt_, index);
  error_ = DbError::row(
      DbErrorKind::invalid_column_type,
      std::string("Invalid column type ") + kind_name(sqlite3_column_type(stmt_, index)) +
          " at index: " + std::to_string(index) + ", name: " + (name != nullptr ? name : ""));
}

std::optional<std::string> Row::read_text(int index) {
  // The text is fetched before its size, so that the size is that of the UTF-8 form. Copying by
  // size keeps embedded NUL bytes, and the copy outlives SQLite's buffer, which the next step may
  // free.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  const int size = sqlite3_column_bytes(stmt_, index);
  std::string value(bytes != nullptr ? bytes : "", bytes != nullptr ? size : 0);
  if (auto fault = utf8_fault(value)) {
    error_ = DbError::row(
        DbErrorKind::utf8_conversion,
        "Conversion error from type Text at index: " + std::to_string(index) + ", " + *fault);
    return std::nullopt;
  }
  return value;
}

std::string Row::text(int index) {
  auto kind = kind_at(index);
  if (!kind) return {};
  // The kind has to be tested before the fetch, since sqlite3_column_text would turn a number into
  // text.
  if (*kind != Kind::text) {
    type_error(index);
    return {};
  }
  return read_text(index).value_or(std::string());
}

std::optional<std::string> Row::optional_text(int index) {
  auto kind = kind_at(index);
  // NULL and a failure both come back as absent; only failed() tells them apart.
  if (!kind || *kind == Kind::null) return std::nullopt;
  if (*kind != Kind::text) {
    type_error(index);
    return std::nullopt;
  }
  return read_text(index);
}

int64_t Row::integer(int index) {
  auto kind = kind_at(index);
  if (!kind) return 0;
  if (*kind != Kind::integer) {
    type_error(index);
    return 0;
  }
  return sqlite3_column_int64(stmt_, index);
}

std::optional<int64_t> Row::optional_integer(int index) {
  auto kind = kind_at(index);
  if (!kind || *kind == Kind::null) return std::nullopt;
  if (*kind != Kind::integer) {
    type_error(index);
    return std::nullopt;
  }
  return sqlite3_column_int64(stmt_, index);
}

std::optional<uint32_t> Row::optional_small_count(int index) {
  auto value = optional_integer(index);
  if (!value) return std::nullopt;
  // The comparison is made in 64 bits, so 4294967296 is refused rather than wrapped to 0 by the
  // cast below.
  if (*value < 0 || *value > std::numeric_limits<uint32_t>::max()) {
    error_ = DbError::row(
        DbErrorKind::integer_out_of_range,
        "Integer " + std::to_string(*value) + " out of range at index " + std::to_string(index));
    return std::nullopt;
  }
  return static_cast<uint32_t>(*value);
}

uint64_t Row::count(int index) {
  const int64_t value = integer(index);
  if (failed()) return 0;
  if (value < 0) {
    error_ = DbError::row(
        DbErrorKind::integer_out_of_range,
        "Integer " + std::to_string(value) + " out of range at index " + std::to_string(index));
    return 0;
  }
  return static_cast<uint64_t>(value);
}

// A negative integer is true as well. NULL is not taken as false: it fails the row, and the answer
// is then false.
bool Row::flag(int index) { return integer(index) != 0; }

int64_t Row::integer_or_zero(int index) {
  if (failed()) return 0;
  // Tests the index itself because kind_at would record an error. A Real such as 3.0 also gives 0,
  // as nothing is converted.
  if (index < 0 || index >= sqlite3_column_count(stmt_)) return 0;
  if (sqlite3_column_type(stmt_, index) != SQLITE_INTEGER) return 0;
  return sqlite3_column_int64(stmt_, index);
}

}  // namespace kestry::db
