/*
 * Turns date and time texts into seconds of a wall clock without a zone, and back. A text is tried
 * against a list of patterns: match fills a Parsed, moment_of checks the ranges, and local_moment
 * does the day arithmetic. The clock reading goes through the same local_moment, so the present
 * compares directly with parsed texts. Real Unix seconds appear only in the second half of a clock
 * reading and in the end of the local day, which asks the C library for the zone's rules.
 */
#include "db/reminder_time.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>

#include "common/unicode.h"

namespace kestry::db {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before. 1970-01-01 becomes year 1969, era 4, year 369 of the era, day 306 of the year,
  // 135080 of the era: 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Taking off 399 first makes the division round down for negative years: -1 gives era -1 and
  // year 399 of it, not era 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Months run from March as 0. The added -3 wraps in unsigned arithmetic and still gives the
  // right small number; for April, (153 * 1 + 2) / 5 is the 31 days of March.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of days_from_civil, with the same March-based years.
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The divisions take the leap days out before dividing by 365. The last one serves the final day
  // of an era: for 146096 it makes the dividend 145999 and the year 399; without it, 146000 would
  // give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the calendar year they were taken from above.
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Needs a month from 1 to 12, as it indexes the table. Century years are leap only when 400
// divides them: February has 28 days in 1900 and 29 in 2000.
unsigned days_in_month(int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// A field of -1 was not read, which moment_of refuses where the field is needed. Seconds start at
// 0 instead, since several patterns leave them out.
struct Parsed {
  int64_t year = -1;
  int month = -1, day = -1, hour = -1, hour12 = -1, minute = -1, second = 0;
  uint32_t nanos = 0;
  int pm = -1;
};

// Reads 1 to `max` digits.
bool digits(std::string_view& s, int max, int64_t& out) {
  // Digits beyond the maximum stay in the text: reading two from "123" leaves "3" for the next
  // pattern character to refuse.
  int n = 0;
  out = 0;
  while (n < max && n < static_cast<int>(s.size()) &&
         std::isdigit(static_cast<unsigned char>(s[n]))) {
    out = out * 10 + (s[n] - '0');
    ++n;
  }
  if (n == 0) return false;
  s.remove_prefix(n);
  return true;
}

// Only the text is folded to upper case, so the word must be given in upper case.
bool starts_with_ci(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != word[i]) return false;
  return true;
}

// strftime-style reading of the whole text: %Y %m %d %H %I %M %S %p, and %.f for an optional
// fraction of a second; every other pattern character stands for itself.
bool match(std::string_view s, std::string_view pattern, Parsed& p) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      if (s.empty() || s.front() != pattern[i]) return false;
      s.remove_prefix(1);
      continue;
    }
    const char directive = pattern[++i];
    int64_t n = 0;
    switch (directive) {
      case 'Y':
        // Nine digits keep the later arithmetic in range: the year 999999999 is about 3.2e16
        // seconds.
        if (!digits(s, 9, n)) return false;
        p.year = n;
        break;
      case 'm':
      case 'd':
      case 'H':
      case 'I':
      case 'M':
      case 'S':
        if (!digits(s, 2, n)) return false;
        (directive == 'm'   ? p.month
         : directive == 'd' ? p.day
         : directive == 'H' ? p.hour
         : directive == 'I' ? p.hour12
         : directive == 'M' ? p.minute
                            : p.second) = static_cast<int>(n);
        break;
      case 'p':
        if (starts_with_ci(s, "AM")) {
          p.pm = 0;
        } else if (starts_with_ci(s, "PM")) {
          p.pm = 1;
        } else {
          return false;
        }
        s.remove_prefix(2);
        break;
      case '.': {
        ++i;  // the 'f'
        if (s.empty() || s.front() != '.') break;
        s.remove_prefix(1);
        uint32_t scale = 100000000;
        size_t n_digits = 0;
        while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.front()))) {
          // The first nine digits count and further ones are read but cut off, not rounded. ".25"
          // gives 200000000 + 50000000 nanoseconds.
          if (n_digits++ < 9) {
            p.nanos += static_cast<uint32_t>(s.front() - '0') * scale;
            scale /= 10;
          }
          s.remove_prefix(1);
        }
        if (n_digits == 0) return false;
        break;
      }
      default:
        return false;
    }
  }
  // Leftover text is a failure, so "10:00:30" is not taken for "10:00" by a shorter pattern.
  return s.empty();
}

std::optional<LocalMoment> moment_of(const Parsed& p, bool needs_time) {
  // The month is checked before days_in_month uses it as an index.
  if (p.month < 1 || p.month > 12 || p.day < 1) return std::nullopt;
  if (static_cast<unsigned>(p.day) > days_in_month(p.year, p.month)) return std::nullopt;
  // 09:00 is the time of a text that holds only a date.
  CivilTime c{p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day), 9, 0, 0, 0};
  if (needs_time) {
    int hour = p.hour;
    if (p.hour12 >= 0) {
      if (p.hour12 < 1 || p.hour12 > 12 || p.pm < 0) return std::nullopt;
      // 12 AM becomes 0, 12 PM becomes 12 and 2 PM becomes 14.
      hour = p.hour12 % 12 + (p.pm ? 12 : 0);
    }
    if (hour < 0 || hour > 23 || p.minute < 0 || p.minute > 59 || p.second > 59)
      return std::nullopt;
    c.hour = hour;
    c.minute = p.minute;
    c.second = p.second;
    c.nanos = p.nanos;
  }
  return local_moment(c);
}

std::optional<LocalMoment> first_match(std::string_view text,
                                       std::initializer_list<std::string_view> patterns) {
  for (std::string_view pattern : patterns) {
    // A failed match can leave fields behind, so each pattern starts with a new Parsed.
    Parsed p;
    if (!match(text, pattern, p)) continue;
    if (auto moment = moment_of(p, /*needs_time=*/true)) return moment;
  }
  return std::nullopt;
}

// RFC 3339: the date and time as written, the offset ("Z" or a numeric one) dropped.
std::optional<LocalMoment> rfc3339(std::string_view t) {
  const auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(t[i])); };
  std::string_view head;
  if (!t.empty() && (t.back() == 'Z' || t.back() == 'z')) {
    head = t.substr(0, t.size() - 1);
  } else if (const size_t n = t.size(); n >= 6 && (t[n - 6] == '+' || t[n - 6] == '-') &&
                                        digit(n - 5) && digit(n - 4) && t[n - 3] == ':' &&
                                        digit(n - 2) && digit(n - 1)) {
    // The colon keeps plain dates out: the last six characters of "2025-03-01" also start with '-'
    // and two digits, but have '-' where the colon must be.
    head = t.substr(0, n - 6);
  } else {
    return std::nullopt;
  }
  // Seconds are required here. A text such as "2025-03-01T10:00Z" is read later, once the caller
  // has taken off the Z.
  return first_match(head,
                     {"%Y-%m-%dT%H:%M:%S%.f", "%Y-%m-%dt%H:%M:%S%.f", "%Y-%m-%d %H:%M:%S%.f"});
}

}  // namespace

LocalMoment local_moment(const CivilTime& c) {
  return {
      days_from_civil(c.year, c.month, c.day) * 86400 + c.hour * 3600 + c.minute * 60 + c.second,
      c.nanos};
}

CivilTime civil_time(const LocalMoment& m) {
  int64_t days = m.seconds / 86400;
  int64_t rest = m.seconds % 86400;
  // Division rounds towards zero, so moments before 1970 need the day moved back: -1 becomes day
  // -1 and 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CivilTime c;
  civil_from_days(days, c.year, c.month, c.day);
  c.hour = static_cast<unsigned>(rest / 3600);
  c.minute = static_cast<unsigned>(rest / 60 % 60);
  c.second = static_cast<unsigned>(rest % 60);
  c.nanos = m.nanos;
  return c;
}

std::optional<LocalMoment> shifted(const LocalMoment& m, int64_t seconds) {
  int64_t sum = 0;
  if (__builtin_add_overflow(m.seconds, seconds, &sum)) return std::nullopt;
  return LocalMoment{sum, m.nanos};
}

std::string local_date_text(const LocalMoment& m) {
  const CivilTime c = civil_time(m);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month,
                c.day);
  return text;
}

ClockReading read_clock(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // Rounding down rather than towards zero keeps the remainder at 0 or above before 1970 too, as
  // the unsigned nanoseconds need.
  const auto whole = floor<seconds>(now);
  const std::time_t t = static_cast<std::time_t>(whole.time_since_epoch().count());
  std::tm tm{};
  localtime_r(&t, &tm);
  CivilTime c{tm.tm_year + 1900LL,
              static_cast<unsigned>(tm.tm_mon + 1),
              static_cast<unsigned>(tm.tm_mday),
              static_cast<unsigned>(tm.tm_hour),
              static_cast<unsigned>(tm.tm_min),
              static_cast<unsigned>(tm.tm_sec),
              static_cast<uint32_t>(duration_cast<nanoseconds>(now - whole).count())};
  // The two views differ by the zone's offset: two hours east of UTC, the local seconds are 7200
  // higher.
  return {local_moment(c), static_cast<int64_t>(t)};
}

int64_t end_of_local_day(std::chrono::system_clock::time_point now) {
  const ClockReading reading = read_clock(now);
  const std::time_t t = static_cast<std::time_t>(reading.unix_seconds);
  std::tm day{};
  localtime_r(&t, &day);
  // The candidate under each daylight-saving flag; it exists when it reads back as 23:59:59 of
  // the same day, and is ambiguous when both flags give different instants.
  std::optional<std::time_t> found;
  for (int dst : {0, 1}) {
    // mktime rewrites the structure it is given, so each round works on a copy.
    std::tm at = day;
    at.tm_hour = 23;
    at.tm_min = 59;
    at.tm_sec = 59;
    at.tm_isdst = dst;
    const std::time_t candidate = std::mktime(&at);
    if (candidate == static_cast<std::time_t>(-1)) continue;
    std::tm back{};
    localtime_r(&candidate, &back);
    // Under the wrong flag mktime may answer an instant an hour off, such as 22:59:59; reading it
    // back exposes that.
    if (back.tm_hour != 23 || back.tm_min != 59 || back.tm_sec != 59 ||
        back.tm_mday != day.tm_mday || back.tm_mon != day.tm_mon || back.tm_isdst != dst)
      continue;
    if (found && *found != candidate) return reading.unix_seconds + 86400;
    found = candidate;
  }
  if (!found) return reading.unix_seconds + 86400;
  return static_cast<int64_t>(*found);
}

std::optional<LocalMoment> read_local_moment(std::string_view text, std::string_view pattern) {
  return first_match(text, {pattern});
}

std::optional<LocalMoment> parse_reminder_datetime(std::string_view text,
                                                   std::optional<std::string_view> date) {
  const std::string_view t = trim_unicode_view(text);
  if (t.empty()) return std::nullopt;
  if (auto moment = rfc3339(t)) return moment;

  std::string_view u = t;
  while (!u.empty() && (u.back() == 'Z' || u.back() == 'z')) u.remove_suffix(1);
  // The 24-hour forms cannot swallow a 12-hour text: in "2025-03-01 02:30 PM" they leave " PM"
  // unread and fail.
  if (auto moment =
          first_match(u, {"%Y-%m-%dT%H:%M:%S%.f", "%Y-%m-%dT%H:%M", "%Y-%m-%d %H:%M:%S%.f",
                          "%Y-%m-%d %H:%M", "%Y-%m-%dT%I:%M:%S %p", "%Y-%m-%dT%I:%M %p",
                          "%Y-%m-%d %I:%M:%S %p", "%Y-%m-%d %I:%M %p", "%Y-%m-%dT%I:%M:%S%p",
                          "%Y-%m-%dT%I:%M%p", "%Y-%m-%d %I:%M:%S%p", "%Y-%m-%d %I:%M%p"}))
    return moment;
  // Tried before the given date is used, so a date in the text itself wins.
  if (Parsed p; match(u, "%Y-%m-%d", p))
    if (auto moment = moment_of(p, /*needs_time=*/false)) return moment;

  if (!date) return std::nullopt;
  // The given date must be plain year-month-day, or no pattern reads the joined text.
  const std::string joined = std::string(trim_unicode_view(*date)) + " " + std::string(u);
  return first_match(joined, {"%Y-%m-%d %H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %I:%M %p",
                              "%Y-%m-%d %I:%M:%S %p", "%Y-%m-%d %I:%M%p", "%Y-%m-%d %I:%M:%S%p"});
}

}  // namespace kestry::db
