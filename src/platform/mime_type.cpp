/*
 * Maps a path to a content type by looking up the lower-cased text after the last dot of its final
 * component in a fixed table, with one generic type for all the rest.
 */
#include "platform/mime_type.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace kestry::platform {

std::string_view mime_type_for_path(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes = {{
      {"html", "text/html"},       {"htm", "text/html"},         {"js", "text/javascript"},
      {"mjs", "text/javascript"},  {"css", "text/css"},          {"json", "application/json"},
      {"map", "application/json"}, {"wasm", "application/wasm"}, {"svg", "image/svg+xml"},
      {"png", "image/png"},        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},        {"webp", "image/webp"},       {"ico", "image/x-icon"},
      {"avif", "image/avif"},      {"woff", "font/woff"},        {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},         {"otf", "font/otf"},          {"txt", "text/plain"},
      {"aff", "text/plain"},       {"dic", "text/plain"},        {"xml", "application/xml"},
  }};
  // Cutting the folders off first keeps their dots out of the search: "v1.2/readme" has no
  // extension.
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  // A trailing dot, as in "name.", leaves no extension; "app.js.map" is looked up as "map".
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "application/octet-stream";
  std::string extension;
  // `tolower` is undefined for a negative char, hence the unsigned cast.
  for (char c : name.substr(dot + 1))
    extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [ext, type] : kTypes) {
    if (ext == extension) return type;
  }
  return "application/octet-stream";
}

}  // namespace kestry::platform
