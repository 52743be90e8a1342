// Markdown read from files, normalised: where every carriage return began a CR LF pair, none is
// left.
#include <cstddef>
#include <cstdint>
#include <string>

#include "format/normalize_markdown.h"
#include "fuzz_input.h"

namespace {

bool every_cr_before_lf(std::string_view text) {
  for (size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
    if (at + 1 == text.size() || text[at + 1] != '\n') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = kestry::fuzz::text_of(data, size);
  const std::string out = kestry::format::normalize_markdown(text);
  if (every_cr_before_lf(text)) {
    kestry::fuzz::require(out.find('\r') == std::string::npos, "CR LF becomes LF");
  }
  return 0;
}
