// PNG files made in memory for tests: a picture of one colour (stored without compression, so
// that a lossless WebP of it is far smaller), with any bit depth and extra chunks before its
// data (an "acTL" chunk makes it an animated PNG), or a header alone that claims any size.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestry::test {

inline void put_be32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

inline void put_png_chunk(std::string& out, const std::string& type, const std::string& data) {
  put_be32(out, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  put_be32(out, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

struct PngShape {
  uint32_t width = 64;
  uint32_t height = 64;
  int bit_depth = 8;
  bool with_data = true;  // false: a header claiming the size, and an empty image
  std::vector<std::pair<std::string, std::string>> chunks_before_data;
  unsigned char shade = 0x80;
};

// RGB (colour type 2).
inline std::string png_bytes(const PngShape& shape) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put_be32(header, shape.width);
  put_be32(header, shape.height);
  header += static_cast<char>(shape.bit_depth);
  header += '\x02';
  header += std::string(3, '\0');
  put_png_chunk(out, "IHDR", header);
  for (const auto& [type, data] : shape.chunks_before_data) put_png_chunk(out, type, data);
  if (shape.with_data) {
    const std::size_t row = 1 + static_cast<std::size_t>(shape.width) * 3 * (shape.bit_depth / 8);
    std::string raw;
    for (uint32_t y = 0; y < shape.height; ++y) {
      raw += '\0';
      raw += std::string(row - 1, static_cast<char>(shape.shade));
    }
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 0);
    packed.resize(size);
    put_png_chunk(out, "IDAT", packed);
  }
  put_png_chunk(out, "IEND", "");
  return out;
}

// The animation control chunk: two frames, played once.
inline std::pair<std::string, std::string> apng_control_chunk() {
  std::string data;
  put_be32(data, 2);
  put_be32(data, 1);
  return {"acTL", data};
}

}  // namespace kestry::test
