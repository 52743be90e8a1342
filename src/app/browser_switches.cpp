/*
 * Builds the value of one environment variable in two passes that share `extend`: each looks for
 * its own marker switch and appends its defaults only when the marker is absent. The first pass's
 * defaults contain the second pass's marker, so on an unset variable the second pass changes
 * nothing.
 */
#include "app/browser_switches.h"

#include <array>
#include <cstdlib>

#include "common/unicode.h"

namespace kestry::app {
namespace {

// Absent and non-UTF-8 values both become empty, so `extend` answers with the defaults alone and
// undecodable bytes are dropped.
std::string_view usable(std::optional<std::string_view> value) {
  if (!value || !is_valid_utf8(*value)) return {};
  return *value;
}

// The view points into the environment itself, so the new string must be complete before `setenv`
// replaces the value.
std::optional<std::string_view> read_variable() {
  const char* value = std::getenv(kBrowserSwitchVariable);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// Keeps a value that already holds `marker`, else appends `defaults` after one space.
std::string extend(std::string_view value, std::string_view marker, std::string_view defaults) {
  if (value.empty()) return std::string(defaults);
  // A substring search: `--disk-cache-size=1` counts as holding `--disk-cache-size`, and the first
  // pass then adds none of its other switches either.
  if (value.find(marker) != std::string_view::npos) return std::string(value);
  std::string out(value);
  out += ' ';
  out += defaults;
  return out;
}

}  // namespace

std::string first_default_switch_line() {
  static constexpr std::array<std::string_view, 6> kSwitches = {
      "--enable-gpu-rasterization",
      "--enable-zero-copy",
      "--ignore-gpu-blocklist",
      "--disk-cache-size=33554432",
      "--media-cache-size=16777216",
      "--disable-features=CalculateNativeWinOcclusion,msWebOOUI,msPdfOOUI,WidevineCdm,"
      "ComponentUpdater,SubresourceFilter",
  };
  std::string line;
  for (auto s : kSwitches) {
    if (!line.empty()) line += ' ';
    line += s;
  }
  return line;
}

std::string_view second_default_switch_line() {
  return "--enable-gpu-rasterization --enable-zero-copy --ignore-gpu-blocklist "
         "--disable-features=CalculateNativeWinOcclusion";
}

std::string first_switch_pass(std::optional<std::string_view> current) {
  return extend(usable(current), "--disk-cache-size", first_default_switch_line());
}

std::string second_switch_pass(std::optional<std::string_view> current) {
  return extend(usable(current), "--enable-gpu-rasterization", second_default_switch_line());
}

void apply_first_switch_pass() {
  ::setenv(kBrowserSwitchVariable, first_switch_pass(read_variable()).c_str(), 1);
}

void apply_second_switch_pass() {
  ::setenv(kBrowserSwitchVariable, second_switch_pass(read_variable()).c_str(), 1);
}

}  // namespace kestry::app
