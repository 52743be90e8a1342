// The hybrid logical clock: the text stamp of every change, whose plain byte order is the order
// of changes across devices.
//
// A stamp is "<physical>-<counter>-<device id>": the low 48 bits of the clock's milliseconds as
// 12 lower-case hexadecimal digits, the counter as 4, then the id of the device that made it.
// The clock follows the wall clock, counts on when the wall clock stands still or goes back, and
// moves past the stamps of other devices' entries as they are applied (`receive`). It lives in
// memory only; the first tick after a start takes the wall clock.
//
//   const std::string hlc = process_clock().tick(unix_time_ms(), device_id);
//
// Thread-safety: one clock per process behind its own mutex; any thread may tick or receive.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kestry::sync {

// Milliseconds since 1970-01-01 00:00 UTC; 0 for a system time before that.
std::uint64_t unix_time_ms();

struct HlcParts {
  std::uint64_t physical = 0;
  std::uint16_t counter = 0;
};

// The physical and counter parts of a remote stamp. The device id after the second "-" is not
// looked at. Nothing when the text has fewer than three parts, a part is not hexadecimal (an
// optional leading "+", upper or lower case), or the physical part does not fit the 48 bits a
// stamp can show: a wider one, taken whole, would break the ordering of every later stamp.
std::optional<HlcParts> parse_hlc(std::string_view text);

std::string format_hlc(HlcParts parts, std::string_view device_id);

class HybridLogicalClock {
 public:
  HybridLogicalClock() = default;
  // A clock that starts from `start` instead of zero, for tests of the rules.
  explicit HybridLogicalClock(HlcParts start) : state_(start) {}

  // A new stamp for a local change.
  std::string tick(std::uint64_t now_ms, std::string_view device_id);
  // Moves the clock past a remote stamp; a malformed one counts like a tick that never moves
  // the physical part on.
  void receive(std::string_view remote, std::uint64_t now_ms);

  HlcParts state() const;

 private:
  mutable std::mutex mutex_;
  HlcParts state_;
};

HybridLogicalClock& process_clock();

}  // namespace kestry::sync
