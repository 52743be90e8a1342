#include "app/browser_switches.h"

#include <array>
#include <cstdlib>

namespace kestry::app {
namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
    else return false;
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string_view usable(std::optional<std::string_view> value) {
  if (!value || !is_utf8(*value)) return {};
  return *value;
}

std::optional<std::string_view> read_variable() {
  const char* value = std::getenv(kBrowserSwitchVariable);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// Keeps a value that already holds `marker`, else appends `defaults` after one space.
std::string extend(std::string_view value, std::string_view marker, std::string_view defaults) {
  if (value.empty()) return std::string(defaults);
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
