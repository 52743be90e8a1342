// A note's text split into front matter and body: the body is the end of the text, and the
// metadata can always be written out as JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json.h"
#include "fuzz_input.h"
#include "importer/front_matter.h"
#include "importer/note_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = kestry::importer::note_text(kestry::fuzz::text_of(data, size));
  const auto front = kestry::importer::parse_frontmatter(text);
  kestry::fuzz::require(text.ends_with(front.body), "the body is the end of the note");
  if (front.metadata.empty()) return 0;
  kestry::Json all = kestry::Json::object();
  for (const auto& [key, value] : front.metadata) all[key] = value;
  (void)all.dump();  // throws on a key or value that is not UTF-8
  return 0;
}
