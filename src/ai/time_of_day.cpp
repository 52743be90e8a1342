/*
 * Reads a time of day by trying strict formats first and a forgiving reader last.
 * parse_time_of_day strips a leading date, then read_format must consume the whole remaining text
 * with one of the formats, and the first success wins. If none fits, read_loosely splits the text
 * on colons and applies any AM or PM itself. Both readers check the ranges before they return a
 * time.
 */
#include "ai/time_of_day.h"

#include <cstdint>
#include <string>

#include "ai/assistant_text.h"
#include "common/unicode.h"

namespace kestry::ai {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One to two digits after optional white space, the way strftime-style readers take numbers.
std::optional<int> read_number(std::string_view& s) {
  s = trim_unicode_start_view(s);
  // Stops after two digits, so "1430" leaves "30" behind and the colon expected next in the format
  // fails to match.
  std::size_t n = 0;
  while (n < 2 && n < s.size() && is_digit(s[n])) ++n;
  if (n == 0) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < n; ++i) value = value * 10 + (s[i] - '0');
  s.remove_prefix(n);
  return value;
}

// The whole of `text` read with one of the six formats; `format` uses H, I, M, S, p and
// literal bytes, a space matching any white space (none included).
std::optional<TimeOfDay> read_format(std::string_view text, std::string_view format) {
  std::optional<int> hour24, hour12, minute, second;
  std::optional<bool> pm;
  std::string_view s = text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char f = format[i];
    if (f == ' ') {
      s = trim_unicode_start_view(s);
      continue;
    }
    if (f != '%') {
      if (s.empty() || s.front() != f) return std::nullopt;
      s.remove_prefix(1);
      continue;
    }
    // Steps over the percent sign to its letter, so each percent sign in a format must be followed
    // by one.
    const char field = format[++i];
    if (field == 'p') {
      if (s.size() < 2) return std::nullopt;
      const std::string word = ascii_lower(s.substr(0, 2));
      if (word != "am" && word != "pm") return std::nullopt;
      pm = word == "pm";
      s.remove_prefix(2);
      continue;
    }
    auto value = read_number(s);
    if (!value) return std::nullopt;
    switch (field) {
      case 'H': hour24 = value; break;
      case 'I': hour12 = value; break;
      case 'M': minute = value; break;
      case 'S': second = value; break;
      default: return std::nullopt;
    }
  }
  // Text left over rejects the format. This is how "2:05 PM" gets past "%H:%M", which would
  // otherwise read it as 2:05 in the morning, and reaches the 12-hour formats.
  if (!s.empty()) return std::nullopt;
  TimeOfDay t;
  if (hour12) {
    if (*hour12 < 1 || *hour12 > 12 || !pm) return std::nullopt;
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives 12
    // and 2 PM gives 14.
    t.hour = *hour12 % 12 + (*pm ? 12 : 0);
  } else {
    if (!hour24 || *hour24 > 23) return std::nullopt;
    t.hour = *hour24;
  }
  t.minute = minute.value_or(0);
  t.second = second.value_or(0);
  if (t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

// An unsigned decimal number with an optional leading "+", as a 32-bit count.
std::optional<std::uint32_t> read_unsigned(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after every digit keeps `value` small enough that the next multiplication by ten
    // cannot overflow 64 bits, however long the input.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Takes what the formats refuse, such as "2pm": the suffix is noted and removed, "2" is read as
// the hour and becomes 14. Parts after the third are ignored.
std::optional<TimeOfDay> read_loosely(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  // Both flags are taken before the loops below remove the suffixes they test for.
  const bool ends_pm = upper.ends_with("PM");
  const bool ends_am = upper.ends_with("AM");
  std::string_view rest = upper;
  while (rest.ends_with("PM")) rest.remove_suffix(2);
  while (rest.ends_with("AM")) rest.remove_suffix(2);
  rest = trim_unicode_view(rest);

  const auto parts = split_on(rest, ':');
  auto hour = read_unsigned(trim_unicode_view(parts[0]));
  // The hour must be readable, while a bad minute or second only becomes 0: "9:30:15.5" gives
  // 9:30:00.
  if (!hour) return std::nullopt;
  auto part = [&](std::size_t i) -> std::uint32_t {
    if (i >= parts.size()) return 0;
    return read_unsigned(trim_unicode_view(parts[i])).value_or(0);
  };
  std::uint32_t h = *hour;
  const std::uint32_t m = part(1);
  const std::uint32_t s = part(2);
  // Hours from 12 up are left alone, so 12 PM stays 12 and "14 PM" stays 14; only 12 AM has to
  // become 0.
  if (ends_pm && h < 12) h += 12;
  if (ends_am && h == 12) h = 0;
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return TimeOfDay{static_cast<int>(h), static_cast<int>(m), static_cast<int>(s)};
}

}  // namespace

std::optional<TimeOfDay> parse_time_of_day(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view s = trim_unicode_view(*text);
  if (s.empty()) return std::nullopt;
  // Cuts after the first capital T, so "2025-03-01T09:15:00Z" leaves "09:15:00". The hour is kept
  // as written, with no conversion between time zones.
  if (const auto t = s.find('T'); t != std::string_view::npos) {
    s = s.substr(t + 1);
    while (s.ends_with('Z')) s.remove_suffix(1);
  } else if (s.size() > 10 && s[4] == '-' && s[7] == '-' && s[10] == ' ') {
    // Skips the ten characters of the date and the space. The length test in the condition is what
    // makes reading s[10] valid.
    s = trim_unicode_view(s.substr(11));
  }
  for (std::string_view format :
       {"%H:%M:%S", "%H:%M", "%I:%M:%S %p", "%I:%M %p", "%I:%M:%S%p", "%I:%M%p"}) {
    if (auto t = read_format(s, format)) return t;
  }
  return read_loosely(s);
}

}  // namespace kestry::ai
