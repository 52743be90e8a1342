// Reads the metadata section of a GGUF file (versions 2 and 3, little-endian): the header,
// every key/value pair and every tensor descriptor. Tensor data is never read or mapped.
//
// Every count and length comes from the file, so each is checked against the bytes left in it
// before it is used; values are walked, not stored, and the parse itself holds only one buffer
// no larger than the file. A file that is cut short, inconsistent or hostile gives the error of
// its first inconsistency. What a caller wants to keep it takes from a `GgufVisitor`.
//
// Thread-safety: a plain function; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace kestry::ai {

enum class GgufType : uint32_t {
  Uint8 = 0,
  Int8 = 1,
  Uint16 = 2,
  Int16 = 3,
  Uint32 = 4,
  Int32 = 5,
  Float32 = 6,
  Bool = 7,
  String = 8,
  Array = 9,
  Uint64 = 10,
  Int64 = 11,
  Float64 = 12,
};

// One number or truth value: unsigned types and Bool fill `u`, signed ones `i`, floats `f`.
struct GgufScalar {
  GgufType type = GgufType::Uint8;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;
};

inline constexpr std::size_t kGgufMaxDims = 4;

struct GgufTensorInfo {
  std::string_view name;  // valid during the call only
  uint32_t dim_count = 0;
  std::array<uint64_t, kGgufMaxDims> dims{};
  uint32_t type = 0;    // the tensor's element type code, kept as the file gives it
  uint64_t offset = 0;  // from the start of the tensor data
};

// Told about the metadata in file order: each key, then its value (`scalar`, `string` or an
// array). Views are valid during the call only. An array's elements come between
// `array_begin` and `array_end`, nested arrays likewise.
class GgufVisitor {
 public:
  virtual ~GgufVisitor() = default;
  virtual void key(std::string_view /*key*/) {}
  virtual void scalar(const GgufScalar& /*value*/) {}
  // `text` is the whole string when it fits the reader's buffer; a longer one is passed over
  // and only its length is told.
  virtual void string(std::string_view /*text*/, uint64_t /*length*/) {}
  virtual void array_begin(GgufType /*element*/, uint64_t /*count*/) {}
  virtual void array_end() {}
  virtual void tensor(const GgufTensorInfo& /*info*/) {}
};

struct GgufLayout {
  uint32_t version = 0;
  uint64_t tensor_count = 0;
  uint64_t kv_count = 0;
  uint32_t alignment = 32;     // "general.alignment", else the format's default
  uint64_t metadata_end = 0;   // first byte after the last tensor descriptor
  uint64_t data_offset = 0;    // metadata_end rounded up to the alignment
  uint64_t file_size = 0;
};

inline constexpr int kGgufMaxArrayDepth = 8;
// Longest key or tensor name; the format allows no more.
inline constexpr uint64_t kGgufMaxNameBytes = 65535;

Result<GgufLayout> read_gguf_metadata(const std::filesystem::path& path,
                                      GgufVisitor* visitor = nullptr);

}  // namespace kestry::ai
