// A Logseq page's leading property block: the properties can be written out as JSON, the rest
// comes back trimmed and never longer than the page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json.h"
#include "common/unicode.h"
#include "fuzz_input.h"
#include "importer/logseq_source.h"
#include "importer/note_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = kestry::importer::note_text(kestry::fuzz::text_of(data, size));
  const auto page = kestry::importer::read_logseq_properties(text);
  kestry::fuzz::require(page.content.size() <= text.size(), "the content is part of the page");
  kestry::fuzz::require(kestry::trim_unicode(page.content) == page.content, "the content is trimmed");
  kestry::Json all = kestry::Json::object();
  for (const auto& [key, value] : page.properties) all[key] = value;
  (void)all.dump();  // throws on a key or value that is not UTF-8
  return 0;
}
