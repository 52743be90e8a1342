// Joplin's trailing metadata block cut from an item: only its four kept keys, as strings, and a
// text without a block comes back whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "importer/joplin_metadata.h"
#include "importer/note_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = kestry::importer::note_text(kestry::fuzz::text_of(data, size));
  const auto item = kestry::importer::split_joplin_metadata(text);
  kestry::fuzz::require(item.body.size() <= text.size(), "the body is part of the item");
  for (const auto& [key, value] : item.metadata) {
    kestry::fuzz::require(key == "author" || key == "source_url" || key == "created_time" ||
                              key == "updated_time",
                          "only the kept keys");
    kestry::fuzz::require(value.is_string(), "values are strings");
  }
  if (text.find("type_: ") == std::string::npos)
    kestry::fuzz::require(item.body == text && item.metadata.empty(), "no block, no change");
  return 0;
}
