/*
 * Splits a leading block fenced by "---" off a note and turns it into a map of JSON values,
 * leaving the rest as the body. The block is read line by line as a small subset of YAML: scalars,
 * one-line arrays and dash lists, without nesting. BlockReader keeps state between lines, because
 * a key with no value may be followed by its list, and finish has to be called to store a list
 * that ends the block.
 */
#include "importer/front_matter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/unicode.h"

namespace kestry::importer {
namespace {

std::string_view trim_char(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

// The order counts: "'a'" becomes a, while '"a"' loses only its single quotes.
std::string_view unquote(std::string_view text) { return trim_char(trim_char(text, '"'), '\''); }

std::optional<double> double_of(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-5" would be read as -5 once its plus is gone.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range still means a number: its infinite or zero value.
  if (ec == std::errc::result_out_of_range) return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Json inline_array(std::string_view inner) {
  Json items = Json::array();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = inner.find(',', start);
    const std::string_view piece =
        unquote(trim_unicode_view(inner.substr(start, comma == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : comma - start)));
    // Empty pieces are dropped, so "a, , b" gives two items; items stay strings, even "1".
    if (!piece.empty()) items.push_back(std::string(piece));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

class BlockReader {
 public:
  void line(std::string_view raw) {
    const std::string_view line = trim_unicode_view(raw);
    // Blank and comment lines return before close_pending, so they may stand between a key and its
    // list or between two items.
    if (line.empty() || line.front() == '#') return;
    if (pending_ && line.starts_with("- ")) {
      items_.push_back(std::string(unquote(trim_unicode_view(line.substr(2)))));
      return;
    }
    close_pending();
    // The first colon splits, so "time: 10:30" keeps "10:30" as its value.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string key(trim_unicode_view(line.substr(0, colon)));
    const std::string_view value = trim_unicode_view(line.substr(colon + 1));
    if (value.empty()) {
      pending_ = std::move(key);
    } else if (value.front() == '[' && value.back() == ']' && value.size() >= 2) {
      metadata_[key] = inline_array(value.substr(1, value.size() - 2));
    } else {
      metadata_[key] = front_matter_scalar(value);
    }
  }

  std::map<std::string, Json> finish() {
    close_pending();
    return std::move(metadata_);
  }

 private:
  void close_pending() {
    if (!pending_) return;
    // A key with neither value nor items is left out, and an earlier value under the same key
    // stays.
    if (!items_.empty()) metadata_[*pending_] = items_;
    pending_.reset();
    items_.clear();
  }

  std::map<std::string, Json> metadata_;
  std::optional<std::string> pending_;
  std::vector<std::string> items_;
};

}  // namespace

// Only text is folded, so word has to be given in lower case.
bool equals_ascii_nocase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

std::optional<int64_t> integer_of(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // from_chars accepts a minus but no plus.
  if (text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number past the int64_t range fails here, and front_matter_scalar then stores it as a
  // double.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Json front_matter_scalar(std::string_view raw) {
  const std::string_view value = unquote(raw);
  if (equals_ascii_nocase(value, "true")) return true;
  if (equals_ascii_nocase(value, "false")) return false;
  // Integers are tried before doubles, so "5" stays an integer and "5.0" becomes a double.
  if (auto integer = integer_of(value)) return *integer;
  if (auto number = double_of(value)) {
    // JSON has no infinity or NaN, so "1e999" and "nan" become null.
    if (std::isfinite(*number)) return *number;
    return nullptr;
  }
  return std::string(value);
}

FrontMatter parse_frontmatter(std::string_view text) {
  const std::string_view start = trim_unicode_start_view(text);
  if (!start.starts_with("---")) return {{}, std::string(text)};
  const std::string_view rest = start.substr(3);
  const std::size_t close = rest.find("\n---");
  if (close == std::string_view::npos) return {{}, std::string(text)};

  BlockReader reader;
  // For "---\ntitle: A\n---\nHi" close is 9, the block holds an empty line and "title: A", and the
  // body starts behind the 4 bytes of "\n---", becoming "Hi" once its newline is dropped.
  const std::string_view block = rest.substr(0, close);
  std::size_t from = 0;
  for (;;) {
    const std::size_t end = block.find('\n', from);
    reader.line(block.substr(from, end == std::string_view::npos ? std::string_view::npos
                                                                   : end - from));
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  std::string_view body = rest.substr(close + 4);
  while (!body.empty() && body.front() == '\r') body.remove_prefix(1);
  while (!body.empty() && body.front() == '\n') body.remove_prefix(1);
  return {reader.finish(), std::string(body)};
}

}  // namespace kestry::importer
