/*
 * Makes, reads and advances clock stamps. A clock keeps its physical part and its counter behind
 * one mutex; a local tick or a remote stamp takes the later time it sees, or counts up when time
 * has not moved on. Formatting pads both numbers to a fixed width so that text order follows them,
 * and parsing bounds both before a remote stamp can touch the clock.
 */
#include "sync/hlc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace kestry::sync {
namespace {

constexpr std::uint16_t kCounterMax = 0xFFFF;
// One past the largest value that 12 hexadecimal digits can show; less one, it is both the parsing
// bound and the mask for formatting.
constexpr std::uint64_t kPhysicalLimit = std::uint64_t{1} << 48;

// Stays at the top instead of wrapping to 0, which would sort before stamps already made.
std::uint16_t saturating_increment(std::uint16_t counter) {
  return counter == kCounterMax ? counter : static_cast<std::uint16_t>(counter + 1);
}

// Hexadecimal digits with an optional leading "+", at least one digit, no overflow of `max`.
std::optional<std::uint64_t> parse_hex(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Tested before multiplying, so that `value` never passes `max`. With a `max` of 0xFFFF, 0xFFF
    // may still take the digit F, while 0x1000 can take none.
    if (value > (max - digit) / 16) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::uint64_t unix_time_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::optional<HlcParts> parse_hlc(std::string_view text) {
  const auto first = text.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = text.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto physical = parse_hex(text.substr(0, first), kPhysicalLimit - 1);
  const auto counter = parse_hex(text.substr(first + 1, second - first - 1), kCounterMax);
  if (!physical || !counter) return std::nullopt;
  return HlcParts{*physical, static_cast<std::uint16_t>(*counter)};
}

std::string format_hlc(HlcParts parts, std::string_view device_id) {
  // 12 digits, a dash, 4 digits and a dash make 18 characters, and the last byte holds the
  // terminator: {16, 2} gives "000000000010-0002-".
  char digits[19];
  std::snprintf(digits, sizeof digits, "%012llx-%04x-",
                static_cast<unsigned long long>(parts.physical & (kPhysicalLimit - 1)),
                static_cast<unsigned>(parts.counter));
  std::string text(digits, 18);
  text += device_id;
  return text;
}

std::string HybridLogicalClock::tick(std::uint64_t now_ms, std::string_view device_id) {
  std::lock_guard lock(mutex_);
  if (now_ms > state_.physical) {
    state_ = {now_ms, 0};
  } else {
    state_.counter = saturating_increment(state_.counter);
    // A full counter is carried into the physical part, so stamps keep rising while the wall clock
    // stands still: {100, 0xFFFE} ticked at 100 becomes {101, 0}.
    if (state_.counter == kCounterMax) {
      if (state_.physical != std::numeric_limits<std::uint64_t>::max()) ++state_.physical;
      state_.counter = 0;
    }
  }
  return format_hlc(state_, device_id);
}

// The counter restarts at 0 only when the wall clock is ahead of all else. From {100, 5} at time
// 90, a remote {100, 9} gives {100, 10} and a remote {120, 3} gives {120, 4}. A counter that
// reaches its top here stays there until the next tick moves the physical part on.
void HybridLogicalClock::receive(std::string_view remote, std::uint64_t now_ms) {
  const std::optional<HlcParts> parts = parse_hlc(remote);
  std::lock_guard lock(mutex_);
  if (!parts) {
    if (now_ms > state_.physical) {
      state_ = {now_ms, 0};
    } else {
      state_.counter = saturating_increment(state_.counter);
    }
    return;
  }
  if (now_ms > parts->physical && now_ms > state_.physical) {
    state_ = {now_ms, 0};
  } else if (parts->physical > state_.physical) {
    state_ = {parts->physical, saturating_increment(parts->counter)};
  } else if (parts->physical == state_.physical) {
    state_.counter = saturating_increment(std::max(state_.counter, parts->counter));
  } else {
    state_.counter = saturating_increment(state_.counter);
  }
}

HlcParts HybridLogicalClock::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

HybridLogicalClock& process_clock() {
  static HybridLogicalClock clock;
  return clock;
}

}  // namespace kestry::sync
