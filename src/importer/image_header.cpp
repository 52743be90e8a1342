#include "importer/image_header.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace kestry::importer {
namespace {

uint32_t read_be32(std::string_view data, std::size_t at) {
  return (uint32_t{static_cast<unsigned char>(data[at])} << 24) |
         (uint32_t{static_cast<unsigned char>(data[at + 1])} << 16) |
         (uint32_t{static_cast<unsigned char>(data[at + 2])} << 8) |
         uint32_t{static_cast<unsigned char>(data[at + 3])};
}

uint32_t read_le32(std::string_view data, std::size_t at) {
  return uint32_t{static_cast<unsigned char>(data[at])} |
         (uint32_t{static_cast<unsigned char>(data[at + 1])} << 8) |
         (uint32_t{static_cast<unsigned char>(data[at + 2])} << 16) |
         (uint32_t{static_cast<unsigned char>(data[at + 3])} << 24);
}

bool is_animated_png(std::string_view data) {
  std::size_t at = 8;  // past the signature
  while (at + 8 <= data.size()) {
    const uint64_t length = read_be32(data, at);
    const std::string_view type = data.substr(at + 4, 4);
    if (type == "acTL") return true;
    if (type == "IDAT" || type == "IEND") return false;
    at += 12 + length;  // length, type, data, CRC
  }
  return false;
}

bool is_animated_webp(std::string_view data) {
  std::size_t at = 12;  // past "RIFF", the size and "WEBP"
  while (at + 8 <= data.size()) {
    const std::string_view type = data.substr(at, 4);
    const uint64_t length = read_le32(data, at + 4);
    if (type == "ANIM" || type == "ANMF") return true;
    if (type == "VP8X" && at + 9 <= data.size())
      return (static_cast<unsigned char>(data[at + 8]) & 0x02) != 0;
    at += 8 + length + (length & 1);
  }
  return false;
}

// The JPEG decoder we build with writes past its table of code lengths when a Huffman table
// declares more than 256 codes. Every "FF C4" is read as that decoder would read a table
// segment there, wherever it lies, so that no such table reaches it; a real picture is refused
// only when stray bytes inside another segment look like one, and then it is merely kept as it
// came.
bool jpeg_huffman_tables_fit(std::string_view data) {
  for (std::size_t at = data.find("\xFF\xC4"); at != std::string_view::npos;
       at = data.find("\xFF\xC4", at + 1)) {
    const uint32_t high = at + 2 < data.size() ? static_cast<unsigned char>(data[at + 2]) : 0;
    const uint32_t low = at + 3 < data.size() ? static_cast<unsigned char>(data[at + 3]) : 0;
    int64_t left = int64_t{(high << 8) | low} - 2;
    std::size_t table = at + 4;
    // The decoder reads a byte past the end as zero, so a table cut short still counts.
    while (left > 0 && table < data.size()) {
      uint32_t codes = 0;
      for (std::size_t i = table + 1; i <= table + 16 && i < data.size(); ++i)
        codes += static_cast<unsigned char>(data[i]);
      if (codes > 256) return false;
      table += 17 + codes;
      left -= 17 + int64_t{codes};
    }
  }
  return true;
}

// The decoder takes fill bytes before the start marker as a JPEG's too.
bool read_as_jpeg(std::string_view data) {
  const std::size_t start = data.find_first_not_of('\xFF');
  return start != 0 && start != std::string_view::npos && data[start] == '\xD8';
}

}  // namespace

bool is_animated_image(std::string_view data) {
  if (data.starts_with("\x89PNG\r\n\x1a\n")) return is_animated_png(data);
  if (data.size() >= 12 && data.starts_with("RIFF") && data.substr(8, 4) == "WEBP")
    return is_animated_webp(data);
  return false;
}

std::optional<RasterInfo> raster_info(std::string_view data) {
  if (data.empty() || data.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  if (read_as_jpeg(data) && !jpeg_huffman_tables_fit(data)) return std::nullopt;
  const auto* bytes = reinterpret_cast<const stbi_uc*>(data.data());
  const int length = static_cast<int>(data.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes, length, &width, &height, &channels) == 0) return std::nullopt;
  RasterInfo info;
  info.width = static_cast<uint64_t>(width);
  info.height = static_cast<uint64_t>(height);
  info.channels = channels;
  info.sixteen_bit = stbi_is_16_bit_from_memory(bytes, length) != 0;
  return info;
}

}  // namespace kestry::importer
