/*
 * Chooses between an attachment's own bytes and a lossless WebP of them. The name settles the MIME
 * type and whether to try at all; the header then screens out images before the costly decode. The
 * WebP is kept only when it is strictly smaller, and a failure at any step falls through to
 * returning the original name, type and data.
 */
#include "importer/prepare_attachment.h"

#include <webp/encode.h>

#include <memory>
#include <optional>

#include <stb/stb_image.h>

#include "common/unicode.h"
#include "importer/attachment_types.h"
#include "importer/image_header.h"
#include "importer/path_parts.h"
#include "importer/title_rule.h"

namespace kestry::importer {
namespace {

struct StbiFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
struct WebPBytesFree {
  void operator()(uint8_t* bytes) const { WebPFree(bytes); }
};

// Reads only the header, so the pixel limit applies before memory for the decoded image is
// allocated. An image whose header is not recognised is not decoded.
bool worth_decoding(std::string_view data) {
  if (is_animated_image(data)) return false;
  const auto info = raster_info(data);
  if (!info || info->sixteen_bit) return false;
  return info->width * info->height <= kMaxReencodedPixels;
}

// The lossless WebP form, when the image decodes and the encoder succeeds.
std::optional<std::string> lossless_webp(std::string_view data) {
  if (!worth_decoding(data)) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  // The last argument forces four channels whatever the file holds, which is why the encoder below
  // is given RGBA and a stride of width * 4.
  std::unique_ptr<stbi_uc, StbiFree> pixels(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(data.data()),
                            static_cast<int>(data.size()), &width, &height, &channels, 4));
  if (!pixels) return std::nullopt;
  uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(pixels.get(), width, height, width * 4, &encoded);
  // Ownership is taken before the size check, so the buffer is released through `WebPFree` on
  // every return.
  std::unique_ptr<uint8_t, WebPBytesFree> owned(encoded);
  if (size == 0 || !encoded) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(encoded), size);
}

}  // namespace

PreparedAttachment prepare_attachment(std::string_view name, std::string data) {
  std::string mime = attachment_mime_type(name);
  const std::string lower = to_lower_full(name);
  const bool by_name_still = !lower.ends_with(".svg") && !lower.ends_with(".gif");
  if (by_name_still && mime.starts_with("image/")) {
    if (auto webp = lossless_webp(data); webp && !webp->empty() && webp->size() < data.size()) {
      const std::string_view stem = file_stem(last_component(name));
      // "trip/photo.png" becomes "photo.webp", without its folder. When the stem is empty or not
      // UTF-8, the whole name is kept in front of ".webp".
      const std::string base =
          stem.empty() || !is_valid_utf8(stem) ? std::string(name) : std::string(stem);
      return {base + ".webp", "image/webp", std::move(*webp)};
    }
  }
  return {std::string(name), std::move(mime), std::move(data)};
}

}  // namespace kestry::importer
