// The form an attachment is stored in: raster images that a lossless WebP makes smaller are
// re-encoded, everything else stays byte for byte.
//
// An image stays as it is when re-encoding would lose something or cost too much: SVG and GIF
// by name; by its header an animated PNG ("acTL") or WebP, 16 bits a channel, or more than
// 50 megapixels (it would be decoded whole). Failures are never reported: the original stays.
//
// Thread-safety: a pure function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestry::importer {

struct PreparedAttachment {
  std::string file_name;
  std::string mime_type;
  std::string data;
};

inline constexpr uint64_t kMaxReencodedPixels = 50'000'000;

PreparedAttachment prepare_attachment(std::string_view name, std::string data);

}  // namespace kestry::importer
