#include "platform/theme.h"

#include <cctype>

namespace kestry::platform {

bool is_dark_theme_name(std::string_view name) {
  constexpr std::string_view kDark = "dark";
  if (name.size() < kDark.size()) return false;
  for (size_t i = 0; i + kDark.size() <= name.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < kDark.size() && match; ++k) {
      match = std::tolower(static_cast<unsigned char>(name[i + k])) == kDark[k];
    }
    if (match) return true;
  }
  return false;
}

}  // namespace kestry::platform
