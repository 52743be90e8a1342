// An attachment's bytes under one of the names an import meets: it either stays byte for byte
// under its own name, or becomes a smaller lossless WebP named for its stem.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "importer/prepare_attachment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"a.png", "b.JPG", "c.jpeg", "d.gif", "e.svg", "f.webp",
                                       "g.bmp", "h.tiff", "i.pdf",  "j.ico", ".png",  "k"};
  if (size == 0) return 0;
  const std::string name = kNames[data[0] % (sizeof kNames / sizeof *kNames)];
  const std::string bytes(kestry::fuzz::text_of(data + 1, size - 1));
  const auto prepared = kestry::importer::prepare_attachment(name, bytes);
  if (prepared.mime_type == "image/webp" && prepared.file_name != name) {
    kestry::fuzz::require(prepared.data.size() < bytes.size(), "a re-encoded image is smaller");
    kestry::fuzz::require(prepared.file_name.ends_with(".webp"), "a re-encoded image is named .webp");
  } else {
    kestry::fuzz::require(prepared.file_name == name, "a kept attachment keeps its name");
    kestry::fuzz::require(prepared.data == bytes, "a kept attachment keeps its bytes");
  }
  return 0;
}
