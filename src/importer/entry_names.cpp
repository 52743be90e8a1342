/*
 * Judges whether an entry name stays below the root and turns raw ZIP names into UTF-8 text, both
 * without touching the file system.
 */
#include "importer/entry_names.h"

#include <unicode/ucnv.h>

#include <vector>

#include "common/unicode.h"
#include "importer/path_parts.h"

namespace kestry::importer {

bool is_enclosed_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return false;
  int depth = 0;
  for (const std::string_view part : path_components(name)) {
    if (part == "..") {
      // Checked at each step, not at the end: "a/../../b/c" goes 1, 0, -1 and is refused, although
      // its final depth would be 1.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return true;
}

std::string zip_name_text(std::string_view raw) {
  if (is_valid_utf8(raw)) return std::string(raw);
  UErrorCode status = U_ZERO_ERROR;
  // Each CP437 byte becomes at most three UTF-8 bytes.
  std::vector<char> out(raw.size() * 3 + 1);
  // The length ICU returns leaves out the terminating NUL, for which the buffer has its one extra
  // byte.
  const int32_t length =
      ucnv_convert("UTF-8", "ibm-437", out.data(), static_cast<int32_t>(out.size()), raw.data(),
                   static_cast<int32_t>(raw.size()), &status);
  if (U_FAILURE(status)) return sanitize_utf8(raw);
  return std::string(out.data(), static_cast<std::size_t>(length));
}

}  // namespace kestry::importer
