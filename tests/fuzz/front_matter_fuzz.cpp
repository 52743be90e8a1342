// Mirror file texts split into cover settings and body; a body written back with the cover
// settings it came with reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "format/cover_front_matter.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = kestry::fuzz::text_of(data, size);
  const auto parsed = kestry::format::parse_cover_front_matter(text);
  const auto& body = parsed.body;
  // The reader drops the line feeds and carriage returns that follow a block; a body that
  // begins with one cannot come back whole.
  if (!body.empty() && (body.front() == '\n' || body.front() == '\r')) return 0;

  const std::string plain = kestry::format::build_cover_front_matter(body, {}, {});
  const auto plain_again = kestry::format::parse_cover_front_matter(plain);
  kestry::fuzz::require(plain_again.body == body, "a page without a cover keeps its body");
  kestry::fuzz::require(!plain_again.cover_image && !plain_again.cover_width,
                        "a page without a cover gains none");

  const std::string with_cover =
      kestry::format::build_cover_front_matter(body, "cover.png", parsed.cover_width);
  const auto cover_again = kestry::format::parse_cover_front_matter(with_cover);
  kestry::fuzz::require(cover_again.body == body, "a page with a cover keeps its body");
  kestry::fuzz::require(cover_again.cover_image == "cover.png", "the cover image comes back");
  return 0;
}
