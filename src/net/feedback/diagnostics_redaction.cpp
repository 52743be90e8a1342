/*
 * Strips personal paths, the user name and key-like text from diagnostics. Known environment
 * values are replaced across the whole text first; the result is then split into lines, and each
 * line is either dropped whole for naming key material or has its long hex words masked. Splitting
 * words and trimming them both rest on `code_points`, so Unicode spaces and punctuation count, and
 * the views they return point into the line being read.
 */
#include "net/feedback/diagnostics_redaction.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/unicode.h"
#include "net/feedback/log_lines.h"

namespace kestry::net {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty search string would match at every position without moving on, and the loop would not
  // end.
  if (from.empty()) return;
  std::string out;
  std::size_t start = 0;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out += to;
    // Searching resumes after the match in the original text, so a replacement is never searched
    // itself, even if it contains `from`.
    start = at + from.size();
  }
  out.append(text, start);
  text = std::move(out);
}

// A value that is not valid UTF-8 is treated as unset, which for USERNAME means that USER is
// tried.
std::optional<std::string> unicode_env(const config::EnvLookup& env, std::string_view name) {
  auto value = env(name);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

bool is_alphanumeric(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The code points of `text` with their byte offsets; bytes that are not UTF-8 come out as
// negative values of one byte each.
struct CodePoint {
  UChar32 value;
  std::size_t begin;
  std::size_t end;
};
std::vector<CodePoint> code_points(std::string_view text) {
  std::vector<CodePoint> points;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t at = 0;
  while (at < length) {
    const int32_t begin = at;
    UChar32 c;
    // Moves `at` past the bytes it reads and sets `c` negative for an ill-formed sequence, so the
    // loop gets through any input.
    U8_NEXT(bytes, at, length, c);
    points.push_back({c, static_cast<std::size_t>(begin), static_cast<std::size_t>(at)});
  }
  return points;
}

// Needs at least 32 characters, all of them hex digits; a GUID written with dashes does not
// qualify.
bool is_hex_key(std::string_view word) {
  return word.size() >= 32 && std::all_of(word.begin(), word.end(), [](unsigned char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// The word with every character that is not alphanumeric removed from both ends.
std::string_view stripped(std::string_view word) {
  const auto points = code_points(word);
  std::size_t first = 0;
  std::size_t last = points.size();
  while (first < last && !is_alphanumeric(points[first].value)) ++first;
  while (last > first && !is_alphanumeric(points[last - 1].value)) --last;
  // Covers an empty word and one of punctuation alone, where `points[last - 1]` would not be a
  // valid end.
  if (first == last) return {};
  return word.substr(points[first].begin, points[last - 1].end - points[first].begin);
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> found;
  std::optional<std::size_t> start;
  for (const auto& point : code_points(line)) {
    // Ill-formed bytes have negative values and count as part of a word, not as a gap.
    const bool space = point.value >= 0 && u_isUWhiteSpace(point.value);
    if (space && start) {
      found.push_back(line.substr(*start, point.begin - *start));
      start.reset();
    } else if (!space && !start) {
      start = point.begin;
    }
  }
  // A word that runs to the end of the line has no space after it to close it.
  if (start) found.push_back(line.substr(*start));
  return found;
}

// Marks match anywhere in the lowercased line, also inside longer words: "Secretary" contains
// "secret", so its line is dropped too.
bool mentions_key_material(std::string_view line) {
  constexpr std::array<std::string_view, 5> kMarks = {"passphrase", "master_key", "mek", "kek",
                                                      "secret"};
  const std::string lower = to_lower_full(line);
  return std::any_of(kMarks.begin(), kMarks.end(),
                     [&](std::string_view mark) { return lower.find(mark) != std::string::npos; });
}

std::string redact_line(std::string_view line) {
  if (mentions_key_material(line)) return "[REDACTED_SECURITY_LINE]";
  std::string copy(line);
  for (auto word : words(line)) {
    const auto core = stripped(word);
    // `core` points into `line`, not `copy`, so it stays valid while `copy` is rewritten. Only the
    // core is replaced, so the brackets in "(<32 hex digits>)" remain.
    if (is_hex_key(core)) replace_all(copy, core, "[REDACTED_HEX_KEY]");
  }
  return copy;
}

}  // namespace

std::string redact_diagnostics(std::string_view text, const config::EnvLookup& env) {
  std::string result(text);
  if (auto profile = unicode_env(env, "USERPROFILE"); profile && profile->size() >= 2) {
    replace_all(result, *profile, "<USER_HOME>");
    // Catches the same folder written with forward slashes, as "C:/Users/user1".
    std::string forward = *profile;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    replace_all(result, forward, "<USER_HOME>");
  }
  if (auto home = unicode_env(env, "HOME"); home && home->size() >= 2) {
    replace_all(result, *home, "<USER_HOME>");
  }
  // USER is read only when USERNAME is unset or unreadable; a USERNAME under three characters is
  // left alone and does not fall back to USER.
  if (auto name = unicode_env(env, "USERNAME")) {
    if (name->size() >= 3) replace_all(result, *name, "<USER>");
  } else if (auto user = unicode_env(env, "USER"); user && user->size() >= 3) {
    replace_all(result, *user, "<USER>");
  }
  std::vector<std::string> redacted;
  for (auto line : split_log_lines(result)) redacted.push_back(redact_line(line));
  std::string joined;
  for (std::size_t i = 0; i < redacted.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += redacted[i];
  }
  return joined;
}

}  // namespace kestry::net
