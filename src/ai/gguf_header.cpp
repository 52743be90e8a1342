#include "ai/gguf_header.h"

#include <cstring>

#include "ai/bounded_file_reader.h"
#include "ai/little_endian.h"

namespace kestry::ai {
namespace {

constexpr std::size_t kHeaderBytes = 24;

}  // namespace

GgufHeaderInfo check_model_file(const std::filesystem::path& path) {
  GgufHeaderInfo info;
  // A buffer of exactly the header: the probe must not read ahead into the file.
  auto in = BoundedFileReader::open(path, kHeaderBytes);
  if (!in || in->size() < kHeaderBytes) return info;
  unsigned char header[kHeaderBytes];
  if (!in->read(header, kHeaderBytes) || std::memcmp(header, "GGUF", 4) != 0) return info;
  info.valid = true;
  info.version = static_cast<uint32_t>(little_endian(header + 4, 4));
  info.tensor_count = little_endian(header + 8, 8);
  info.metadata_kv_count = little_endian(header + 16, 8);
  info.file_size = in->size();
  return info;
}

}  // namespace kestry::ai
