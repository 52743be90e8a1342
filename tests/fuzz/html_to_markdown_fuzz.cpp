// Stored page content of any shape converted for the mirror; JSON pages and Markdown come back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "format/html_to_markdown.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = kestry::fuzz::text_of(data, size);
  const bool json_page = kestry::format::is_json_page_content(text);
  const bool html = kestry::format::looks_like_html(text);
  (void)kestry::format::starts_with_editor_html_block(text);
  const std::string markdown = kestry::format::html_to_markdown(text);
  kestry::fuzz::require(!(json_page && html), "JSON page content is not HTML");
  if (!html) kestry::fuzz::require(markdown == text, "text that is not HTML stays as it is");
  return 0;
}
