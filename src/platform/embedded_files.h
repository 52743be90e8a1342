// The front end's files, packed into the executable when it is built: one table of records,
// each holding a file's absolute path ("/index.html"), its content type, its
// content-security policy (HTML documents only) and its bytes compressed with brotli.
//
// Serving rule: the root and every path that names no file give "/index.html", so each client
// route loads the same document.
//
// Thread-safety: the table is immutable; lookups may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/result.h"

namespace kestry::platform {

struct EmbeddedFile {
  std::string_view path;
  std::string_view mime_type;
  std::string_view content_policy;  // empty for anything but an HTML document
  const unsigned char* compressed = nullptr;
  size_t compressed_size = 0;
  size_t size = 0;
};

inline constexpr std::string_view kIndexDocument = "/index.html";

class EmbeddedFiles {
 public:
  explicit EmbeddedFiles(std::span<const EmbeddedFile> files);

  const EmbeddedFile* find(std::string_view path) const;
  // The file a request path is served from: the file itself, else the index document
  // (null only when the table holds no index document).
  const EmbeddedFile* resolve(std::string_view request_path) const;
  size_t size() const { return by_path_.size(); }

 private:
  std::unordered_map<std::string_view, const EmbeddedFile*> by_path_;
};

// The path part of a request URI path: the query and fragment removed, %XX sequences decoded.
std::string request_file_path(std::string_view uri_path);

Result<std::string> decompress(const EmbeddedFile& file);

}  // namespace kestry::platform
