/*
 * Takes the extension off a path's last component, lowercases it and looks it up in two fixed
 * tables, one deciding what is imported and one giving the content type. The functions that take a
 * path or name check that the extension is valid UTF-8 before it is lowercased. The tables are
 * separate, so a new kind of file needs an entry in each to be taken and to get a type of its own.
 */
#include "importer/attachment_types.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/unicode.h"
#include "importer/path_parts.h"

namespace kestry::importer {
namespace {

constexpr std::array<std::string_view, 16> kAttachmentExtensions = {
    "png", "jpg", "jpeg", "gif",  "svg", "webp", "bmp", "ico",
    "tiff", "tif", "avif", "pdf", "mp3", "mp4",  "wav", "m4a"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kMimeTypes = {{
    {"jpeg", "image/jpeg"},   {"jpg", "image/jpeg"},     {"webp", "image/webp"},
    {"tiff", "image/tiff"},   {"tif", "image/tiff"},     {"avif", "image/avif"},
    {"png", "image/png"},     {"gif", "image/gif"},      {"svg", "image/svg+xml"},
    {"bmp", "image/bmp"},     {"ico", "image/x-icon"},   {"pdf", "application/pdf"},
    {"mp3", "audio/mpeg"},    {"wav", "audio/wav"},      {"mp4", "video/mp4"},
}};

}  // namespace

std::string_view extension_of(std::string_view path) {
  const std::string_view name = last_component(path);
  const std::size_t dot = name.rfind('.');
  // "a.tar.gz" goes on to give "gz", and a name that ends in its dot, such as "a.", gives an empty
  // extension.
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Makes no UTF-8 check of its own; is_attachment_path does that before calling.
bool is_attachment_extension(std::string_view extension) {
  const std::string lower = to_lower_full(extension);
  return std::find(kAttachmentExtensions.begin(), kAttachmentExtensions.end(), lower) !=
         kAttachmentExtensions.end();
}

bool is_attachment_path(std::string_view path) {
  const std::string_view extension = extension_of(path);
  return !extension.empty() && is_valid_utf8(extension) && is_attachment_extension(extension);
}

std::string attachment_mime_type(std::string_view name) {
  const std::string_view extension = extension_of(name);
  if (extension.empty() || !is_valid_utf8(extension)) return "application/octet-stream";
  const std::string lower = to_lower_full(extension);
  for (const auto& [ext, mime] : kMimeTypes)
    if (ext == lower) return std::string(mime);
  return "application/octet-stream";
}

}  // namespace kestry::importer
