// Attachments as they are stored: pictures a lossless WebP makes smaller are re-encoded;
// animation, depth, vectors, oversized pictures and other files stay byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "importer/attachment_types.h"
#include "importer/image_header.h"
#include "importer/prepare_attachment.h"
#include "support/png_bytes.h"

namespace kestry::importer {
namespace {

// Noise compresses badly without loss, so its WebP is not smaller than the JPEG, while the single
// grey shrinks. The fixed seed makes the noise the same on every run.
std::string jpeg_of(bool noisy) {
  std::mt19937 random(7);
  std::string pixels(96 * 96 * 3, '\x40');
  if (noisy) {
    for (char& c : pixels) c = static_cast<char>(random());
  }
  std::string out;
  // The encoder hands over its output in pieces, so the callback has to append to the string and
  // not assign to it.
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
      },
      &out, 96, 96, 3, pixels.data(), 95);
  return out;
}

// The same picture with its first Huffman table declaring 300 codes.
std::string overrunning_jpeg(std::string jpeg) {
  // Skips the two marker bytes, the two length bytes and the byte with the table's class and
  // number, to land on the sixteen counts of codes per length.
  const size_t table = jpeg.find("\xFF\xC4") + 5;
  // Fifteen lengths with 0x14 = 20 codes each and none of the last give 15 * 20 = 300, more than
  // the 256 values a table can hold.
  for (size_t i = 0; i < 16; ++i) jpeg[table + i] = i < 15 ? '\x14' : '\x00';
  return jpeg;
}

TEST(PrepareAttachment, ReencodesOnlyWhatLosesNothing) {
  const std::string flat = test::png_bytes({});
  const std::string animated = test::png_bytes({.chunks_before_data = {test::apng_control_chunk()}});
  const std::string deep = test::png_bytes({.bit_depth = 16});
  // The header claims 8000 * 8000 = 64,000,000 pixels with no picture data behind it, so the test
  // needs no large buffer.
  const std::string huge = test::png_bytes({.width = 8000, .height = 8000, .with_data = false});
  const std::string jpeg = jpeg_of(true);
  const std::string flat_jpeg = jpeg_of(false);
  const std::string overrun = overrunning_jpeg(flat_jpeg);
  struct Case {
    std::string name;
    std::string data;
    std::string file_name;
    std::string mime;
    bool unchanged;
  };
  const Case cases[] = {
      {"shots/flat.png", flat, "flat.webp", "image/webp", false},
      {"animated.png", animated, "animated.png", "image/png", true},
      {"deep.png", deep, "deep.png", "image/png", true},
      {"huge.png", huge, "huge.png", "image/png", true},
      {"noise.JPG", jpeg, "noise.JPG", "image/jpeg", true},
      {"flat.jpg", flat_jpeg, "flat.webp", "image/webp", false},
      {"overrun.jpg", overrun, "overrun.jpg", "image/jpeg", true},
      {"flat.gif", flat, "flat.gif", "image/gif", true},
      {"Drawing.SVG", "<svg/>", "Drawing.SVG", "image/svg+xml", true},
      {"voice.m4a", "m4a bytes", "voice.m4a", "application/octet-stream", true},
      {"broken.png", "not a picture", "broken.png", "image/png", true},
      {"report.pdf", "%PDF-1.4", "report.pdf", "application/pdf", true},
      {"noextension", "x", "noextension", "application/octet-stream", true},
  };
  for (const auto& c : cases) {
    const PreparedAttachment prepared = prepare_attachment(c.name, c.data);
    EXPECT_EQ(prepared.file_name, c.file_name) << c.name;
    EXPECT_EQ(prepared.mime_type, c.mime) << c.name;
    if (c.unchanged) {
      EXPECT_EQ(prepared.data, c.data) << c.name;
    } else {
      // A WebP file is a RIFF container, so these four bytes tell it from the PNG or JPEG that
      // went in.
      EXPECT_TRUE(prepared.data.starts_with("RIFF")) << c.name;
      EXPECT_LT(prepared.data.size(), c.data.size()) << c.name;
    }
  }
}

// The decoder never sees such a table: it would write past its own.
TEST(ImageHeader, RefusesAJpegWhoseHuffmanTableOverrunsTheDecoder) {
  const std::string flat = jpeg_of(false);
  // The same picture is accepted with its table intact, which ties the refusal below to the
  // changed counts alone.
  EXPECT_TRUE(raster_info(flat).has_value());
  EXPECT_FALSE(raster_info(overrunning_jpeg(flat)).has_value());
}

// The extension needs a name in front of it: ".png" by itself is a dot file without an extension.
TEST(AttachmentTypes, KnowsTheSixteenExtensionsInAnyCase) {
  const std::pair<std::string, bool> cases[] = {
      {"a/b.PNG", true}, {"x.tif", true},   {"x.m4a", true},  {"x.Wav", true},
      {"x.md", false},   {"x.json", false}, {"README", false}, {".png", false},
  };
  for (const auto& [path, attachment] : cases) EXPECT_EQ(is_attachment_path(path), attachment) << path;
}

}  // namespace
}  // namespace kestry::importer
