/*
 * Looks up packed files by path, turns a request URI into such a path and unpacks the brotli
 * bytes. request_file_path yields the form that resolve looks up, and the record found can be
 * passed to decompress. The index holds pointers and string views into the caller's table, so that
 * table must outlive it.
 */
#include "platform/embedded_files.h"

#include <brotli/decode.h>

#include "common/hex_digit.h"

namespace kestry::platform {

EmbeddedFiles::EmbeddedFiles(std::span<const EmbeddedFile> files) {
  // When two records share a path, emplace keeps the first.
  for (const auto& file : files) by_path_.emplace(file.path, &file);
}

const EmbeddedFile* EmbeddedFiles::find(std::string_view path) const {
  auto it = by_path_.find(path);
  return it == by_path_.end() ? nullptr : it->second;
}

const EmbeddedFile* EmbeddedFiles::resolve(std::string_view request_path) const {
  if (request_path != "/" && !request_path.empty()) {
    if (const auto* file = find(request_path)) return file;
  }
  return find(kIndexDocument);
}

std::string request_file_path(std::string_view uri_path) {
  // Cut before decoding, so an encoded question mark stays in the path: /a%3Fb?x=1 gives /a?b.
  size_t end = uri_path.find_first_of("?#");
  if (end != std::string_view::npos) uri_path = uri_path.substr(0, end);
  std::string out;
  out.reserve(uri_path.size());
  for (size_t i = 0; i < uri_path.size(); ++i) {
    if (uri_path[i] == '%' && i + 2 < uri_path.size()) {
      int hi = hex_digit_value(uri_path[i + 1]);
      int lo = hex_digit_value(uri_path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    // A percent sign without two hex digits after it is kept as it stands.
    out += uri_path[i];
  }
  if (out.empty() || out.front() != '/') out.insert(out.begin(), '/');
  return out;
}

Result<std::string> decompress(const EmbeddedFile& file) {
  std::string out(file.size, '\0');
  size_t decoded = file.size;
  auto result = BrotliDecoderDecompress(file.compressed_size, file.compressed, &decoded,
                                        reinterpret_cast<uint8_t*>(out.data()));
  // decoded goes in as the capacity and comes back as the bytes written, so a result shorter than
  // the recorded size is an error too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) {
    return fail("Embedded file " + std::string(file.path) + " is damaged");
  }
  return out;
}

}  // namespace kestry::platform
