/*
 * Turns loosely written date and time texts into an instant. Small readers each take a prefix off
 * a string view, and the callers decide whether anything may be left over. Complete date-times are
 * tried first, as RFC 3339 and then as local time in the given zone; only when neither text holds
 * one are a date part and a time of day put together. A reader that fails may already have
 * consumed part of its view, so callers work on copies when they need the text again.
 */
#include "ai/context_datetime.h"

#include <chrono>
#include <cstdint>

#include "common/unicode.h"

namespace kestry::ai {
namespace {

using std::chrono::nanoseconds;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exactly `min`..`max` ASCII digits.
std::optional<int> digits(std::string_view& s, std::size_t min, std::size_t max) {
  // Stops at `max` even if more digits follow, and the surplus makes the next step fail:
  // "20245-01-01" leaves "5-01-01", where a "-" is expected.
  std::size_t n = 0;
  while (n < max && n < s.size() && is_digit(s[n])) ++n;
  // Returns before the prefix is removed, so a failed call leaves the view as it was.
  if (n < min) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < n; ++i) value = value * 10 + (s[i] - '0');
  s.remove_prefix(n);
  return value;
}

bool take(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

std::optional<date::local_days> read_date(std::string_view& s) {
  auto y = digits(s, 4, 4);
  if (!y || !take(s, '-')) return std::nullopt;
  // Month and day may have one digit, so "2024-3-5" reads like "2024-03-05".
  auto m = digits(s, 1, 2);
  if (!m || !take(s, '-')) return std::nullopt;
  auto d = digits(s, 1, 2);
  if (!d) return std::nullopt;
  const date::year_month_day ymd{date::year(*y), date::month(static_cast<unsigned>(*m)),
                                 date::day(static_cast<unsigned>(*d))};
  // Refuses dates that have the right shape but are not in the calendar, such as 2024-02-30.
  if (!ymd.ok()) return std::nullopt;
  return date::local_days(ymd);
}

// HH:MM, then ":SS" (required when `need_seconds`), then a fraction when `fraction`.
std::optional<nanoseconds> read_clock(std::string_view& s, bool need_seconds, bool fraction) {
  auto h = digits(s, 1, 2);
  if (!h || *h > 23 || !take(s, ':')) return std::nullopt;
  auto m = digits(s, 1, 2);
  if (!m || *m > 59) return std::nullopt;
  nanoseconds t = std::chrono::hours(*h) + std::chrono::minutes(*m);
  if (!take(s, ':')) {
    // Without a second ":" the clock ends at the minutes, and whatever follows stays in the view
    // for the caller to refuse.
    if (need_seconds) return std::nullopt;
    return t;
  }
  auto sec = digits(s, 1, 2);
  // A leap second written as ":60" is refused.
  if (!sec || *sec > 59) return std::nullopt;
  t += std::chrono::seconds(*sec);
  if (fraction && take(s, '.')) {
    std::size_t n = 0;
    std::int64_t value = 0;
    while (!s.empty() && is_digit(s.front())) {
      // Nanoseconds hold nine digits. Further ones are consumed but dropped, which also keeps
      // `value` from overflowing.
      if (n < 9) {
        value = value * 10 + (s.front() - '0');
        ++n;
      }
      s.remove_prefix(1);
    }
    if (n == 0) return std::nullopt;
    // Scales the fraction to nanoseconds: ".5" gives value 5 with one digit, and eight
    // multiplications make it 500000000.
    for (std::size_t i = n; i < 9; ++i) value *= 10;
    t += nanoseconds(value);
  }
  return t;
}

// "YYYY-MM-DD(T|t| )HH:MM:SS[.f](Z|z|+HH:MM|-HH:MM)".
std::optional<Instant> read_rfc3339(std::string_view s) {
  auto day = read_date(s);
  if (!day || s.empty() || (s.front() != 'T' && s.front() != 't' && s.front() != ' ')) {
    return std::nullopt;
  }
  s.remove_prefix(1);
  auto clock = read_clock(s, /*need_seconds=*/true, /*fraction=*/true);
  if (!clock || s.empty()) return std::nullopt;
  std::chrono::minutes offset{0};
  // Compares the whole remainder, so text after the "Z" is refused.
  if (s == "Z" || s == "z") {
    s.remove_prefix(1);
  } else {
    const char sign = s.front();
    if (sign != '+' && sign != '-') return std::nullopt;
    s.remove_prefix(1);
    auto oh = digits(s, 2, 2);
    if (!oh || !take(s, ':')) return std::nullopt;
    auto om = digits(s, 2, 2);
    if (!om || *oh > 23 || *om > 59) return std::nullopt;
    offset = std::chrono::hours(*oh) + std::chrono::minutes(*om);
    if (sign == '-') offset = -offset;
  }
  if (!s.empty()) return std::nullopt;
  // The clock reading is ahead of UTC by the offset, so the offset is subtracted: 10:00+02:00 is
  // 08:00 UTC.
  return Instant(day->time_since_epoch() + *clock - offset);
}

// The local formats, each against the whole text: "%Y-%m-%dT%H:%M:%S%.f", "%Y-%m-%dT%H:%M:%S",
// "%Y-%m-%dT%H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M".
std::optional<Instant> read_local_date_time(std::string_view text, const date::time_zone* zone) {
  struct Format {
    char separator;
    bool need_seconds;
    bool fraction;
  };
  for (Format f : {Format{'T', true, true}, Format{'T', true, false}, Format{'T', false, false},
                   Format{' ', true, false}, Format{' ', false, false}}) {
    // Each format starts again from the whole text, because a failed attempt has already consumed
    // part of its view.
    std::string_view s = text;
    auto day = read_date(s);
    if (!day || !take(s, f.separator)) continue;
    std::string_view rest = s;
    auto clock = read_clock(rest, f.need_seconds, f.fraction);
    if (!clock) continue;
    // "%H:%M" stops before seconds; a text that has them is another format's.
    if (!rest.empty()) continue;
    if (auto at = instant_of_local(date::local_time<nanoseconds>(day->time_since_epoch() + *clock),
                                   zone)) {
      return at;
    }
  }
  return std::nullopt;
}

std::optional<Instant> read_full(std::string_view text, const date::time_zone* zone) {
  // A text with its own offset fixes the instant by itself; the zone matters only for the local
  // formats.
  if (auto at = read_rfc3339(text)) return at;
  return read_local_date_time(text, zone);
}

// Treats a text of nothing but white space as absent. The result is a view into the caller's text.
std::optional<std::string_view> present(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view t = trim_unicode_view(*text);
  if (t.empty()) return std::nullopt;
  return t;
}

}  // namespace

std::optional<Instant> parse_context_datetime(std::optional<std::string_view> date_text,
                                              std::optional<std::string_view> time_text,
                                              date::year_month_day today, TimeOfDay default_time,
                                              const date::time_zone* zone) {
  const auto date_part_text = present(date_text);
  const auto time_part_text = present(time_text);
  // The time text is asked first, so a full date-time there wins over the date text: "2024-05-01"
  // with time "2024-05-02T09:00" gives 2 May.
  for (auto text : {time_part_text, date_part_text}) {
    if (!text) continue;
    if (auto at = read_full(*text, zone)) return at;
  }

  std::optional<std::string_view> date_part;
  if (date_part_text) {
    std::string_view d = *date_part_text;
    // When there is no "T" or no space, find returns npos and substr keeps the whole text.
    d = d.substr(0, d.find('T'));
    d = d.substr(0, d.find(' '));
    date_part = d;
  } else if (time_part_text && time_part_text->size() >= 10 && (*time_part_text)[4] == '-' &&
             (*time_part_text)[7] == '-') {
    date_part = time_part_text->substr(0, 10);
  }
  std::optional<date::local_days> day;
  if (date_part) {
    std::string_view d = *date_part;
    day = read_date(d);
    // Leftover bytes void the date: "2024-05-011" reads as 1 May with "1" remaining, so it does
    // not count.
    if (day && !d.empty()) day.reset();
  }
  const auto time = parse_time_of_day(time_part_text);
  if (day) {
    // A missing or unreadable time of day does not lose the date; the default time takes its
    // place.
    const TimeOfDay t = time.value_or(default_time);
    return instant_of_local(
        date::local_time<nanoseconds>(day->time_since_epoch() + t.since_midnight()), zone);
  }
  // With no usable date, a time of day alone is placed on `today`; without that either there is
  // nothing to return.
  if (!time) return std::nullopt;
  return instant_of_local(
      date::local_time<nanoseconds>(date::local_days(today).time_since_epoch() +
                                    time->since_midnight()),
      zone);
}

}  // namespace kestry::ai
