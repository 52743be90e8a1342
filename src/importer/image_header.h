// What an image's header says before it is decoded: whether re-encoding it as a still 8-bit
// picture would lose frames or depth, and its size.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestry::importer {

// A PNG with an "acTL" chunk before its first "IDAT" (APNG), or a WebP with an "ANIM" chunk or
// the animation flag of its "VP8X" header.
bool is_animated_image(std::string_view data);

struct RasterInfo {
  uint64_t width = 0;
  uint64_t height = 0;
  int channels = 0;
  bool sixteen_bit = false;
};

// Nothing when the decoder does not recognise the content, or when it is a JPEG whose Huffman
// tables would overrun the decoder.
std::optional<RasterInfo> raster_info(std::string_view data);

}  // namespace kestry::importer
