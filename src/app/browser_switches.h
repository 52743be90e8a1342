// The web engine switches that the program adds to its own environment at start.
//
// Two passes over one environment variable: `main` runs the first, `run` the second. Each pass
// extends a value the user set beforehand rather than replacing it, and a value that already
// names the pass's key switch is kept as it is. WebKitGTK does not read the variable; it is
// kept so that the program's environment stays the same on every platform.
//
// Thread-safety: the apply functions change the process environment; call them before any
// other thread exists. The pass functions are pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestry::app {

inline constexpr const char* kBrowserSwitchVariable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";

// The six switches of the first pass, joined by single spaces.
std::string first_default_switch_line();
// The fixed four-switch line of the second pass.
std::string_view second_default_switch_line();

// The new value of the variable for its current value (absent or not UTF-8: empty).
std::string first_switch_pass(std::optional<std::string_view> current);
std::string second_switch_pass(std::optional<std::string_view> current);

// Read the variable, run the pass, write the result back.
void apply_first_switch_pass();
void apply_second_switch_pass();

}  // namespace kestry::app
