// The line rule of feedback diagnostics: split at each line feed, a carriage return before it
// dropped with it, no empty line after a final line feed, no line at all in the empty text.
//
// Thread-safety: pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestry::net {

std::vector<std::string_view> split_log_lines(std::string_view text);

std::string join_log_lines(const std::vector<std::string_view>& lines);

}  // namespace kestry::net
