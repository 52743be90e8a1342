/*
 * Checks a URL against a short list of schemes, comparing the part before the first colon in lower
 * case.
 */
#include "platform/opener.h"

#include <cctype>
#include <string>

namespace kestry::platform {

bool opener_url_allowed(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  for (char c : url.substr(0, colon))
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") return rest.size() > 2 && rest.substr(0, 2) == "//";
  if (scheme == "mailto" || scheme == "tel") return !rest.empty();
  return false;
}

}  // namespace kestry::platform
