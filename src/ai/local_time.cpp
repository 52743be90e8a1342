/*
 * Finds the zone to read the clock in and converts between instants and that zone's local dates
 * and times. current_now pairs the system clock with local_zone; the other functions use the zone
 * they are given, which must not be null.
 */
#include "ai/local_time.h"

#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <string_view>

namespace kestry::ai {
namespace {

const date::time_zone* zone_named(std::string_view name) {
  if (name.starts_with(':')) name.remove_prefix(1);
  if (name.empty()) return nullptr;
  try {
    // locate_zone throws for an unknown name; null instead lets local_zone go on to its next
    // choice.
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

const date::time_zone* local_zone() {
  if (const char* tz = std::getenv("TZ")) {
    if (const auto* zone = zone_named(tz)) return zone;
  }
  try {
    return date::current_zone();
  } catch (const std::exception&) {
  }
  if (const auto* utc = zone_named("Etc/UTC")) return utc;
  return zone_named("UTC");
}

Now current_now() {
  return Now{std::chrono::time_point_cast<std::chrono::nanoseconds>(
                 std::chrono::system_clock::now()),
             local_zone()};
}

date::year_month_day local_date(Instant instant, const date::time_zone* zone) {
  const auto local = zone->to_local(instant);
  // floor rounds towards the past, so times before 1970 also land on their own day, where a cast
  // would round towards zero.
  return date::year_month_day(date::floor<date::days>(local));
}

std::optional<Instant> instant_of_local(date::local_time<std::chrono::nanoseconds> local,
                                        const date::time_zone* zone) {
  // Zone changes are looked up in whole seconds; the fraction survives because the offset is taken
  // from the full `local`.
  const auto info = zone->get_info(date::floor<std::chrono::seconds>(local));
  if (info.result == date::local_info::nonexistent) return std::nullopt;
  // For a repeated hour `first` is the period before the change, whose instant comes first.
  return Instant(local.time_since_epoch() - info.first.offset);
}

std::string current_time_line(const Now& now) {
  static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  const auto info = now.zone->get_info(date::floor<std::chrono::seconds>(now.instant));
  const auto local = date::floor<std::chrono::minutes>(now.instant + info.offset);
  const auto day = date::floor<date::days>(local);
  const date::year_month_day ymd(day);
  const date::hh_mm_ss<std::chrono::minutes> clock(local - day);
  const date::weekday weekday(day);
  const long long offset = info.offset.count();
  // The sign is printed apart from the digits, as a zero hour could not carry it: -1800 s gives
  // 1800 / 3600 = 0 hours and 1800 / 60 = 30 minutes, so "UTC-00:30".
  const long long magnitude = offset < 0 ? -offset : offset;
  return fmt::format("Current Local Time: {:04}-{:02}-{:02} {:02}:{:02} ({}, UTC{}{:02}:{:02})",
                     static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()), clock.hours().count(),
                     clock.minutes().count(), kDays[weekday.c_encoding()],
                     offset < 0 ? "-" : "+", magnitude / 3600, magnitude % 3600 / 60);
}

}  // namespace kestry::ai
