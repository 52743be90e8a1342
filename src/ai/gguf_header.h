// The 24-byte GGUF header probe that a model slot is built from: magic, version, tensor count
// and key/value count, read without touching the rest of the file.
//
// Thread-safety: a plain function; any thread.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kestry::ai {

// Only meaningful when `valid`.
struct GgufHeaderInfo {
  bool valid = false;
  uint64_t tensor_count = 0;
  uint64_t metadata_kv_count = 0;
  uint32_t version = 0;
  uint64_t file_size = 0;
};

// Valid when the regular file is at least 24 bytes long and starts with "GGUF"; reads exactly
// its first 24 bytes. Any failure gives a header that is not valid.
GgufHeaderInfo check_model_file(const std::filesystem::path& path);

}  // namespace kestry::ai
