// Builds GGUF files byte by byte for the reader's tests: any version, any values, tensor
// descriptors and padding, and counts that need not match what follows (for hostile files).
//
//   test::GgufWriter w(3);
//   w.pair("general.architecture", test::gguf_string_value("gpt2"));
//   w.tensor("w", {4, 2}, 0, 0);
//   std::string bytes = w.bytes();
//
// Thread-safety: a plain value type.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace kestry::test {

inline std::string gguf_le(uint64_t v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  return out;
}

// A string as the format stores it: u64 length, then the bytes.
inline std::string gguf_str(const std::string& s) { return gguf_le(s.size(), 8) + s; }

// A typed value: the u32 type code followed by `payload`.
inline std::string gguf_value(uint32_t type, const std::string& payload) {
  return gguf_le(type, 4) + payload;
}
inline std::string gguf_string_value(const std::string& s) { return gguf_value(8, gguf_str(s)); }
inline std::string gguf_u32_value(uint32_t v) { return gguf_value(4, gguf_le(v, 4)); }

// An array's payload (without its own type code 9): element type, count, elements.
inline std::string gguf_array(uint32_t element, uint64_t count, const std::string& elements) {
  return gguf_le(element, 4) + gguf_le(count, 8) + elements;
}

class GgufWriter {
 public:
  explicit GgufWriter(uint32_t version = 3) : version_(version) {}

  // `typed` is a type code and its value, as `gguf_value` builds it.
  GgufWriter& pair(const std::string& key, const std::string& typed) {
    pairs_ += gguf_str(key) + typed;
    ++kv_count_;
    return *this;
  }
  GgufWriter& tensor(const std::string& name, std::initializer_list<uint64_t> dims,
                     uint32_t type, uint64_t offset) {
    tensors_ += gguf_str(name) + gguf_le(dims.size(), 4);
    for (uint64_t d : dims) tensors_ += gguf_le(d, 8);
    tensors_ += gguf_le(type, 4) + gguf_le(offset, 8);
    ++tensor_count_;
    return *this;
  }
  // Header counts that differ from what was added.
  GgufWriter& claim(std::optional<uint64_t> tensors, std::optional<uint64_t> pairs) {
    claimed_tensors_ = tensors;
    claimed_pairs_ = pairs;
    return *this;
  }
  // Padding up to `alignment` and this many bytes of tensor data after the descriptors.
  GgufWriter& data(uint32_t alignment, uint64_t bytes) {
    alignment_ = alignment;
    data_bytes_ = bytes;
    return *this;
  }

  std::string metadata() const {
    return "GGUF" + gguf_le(version_, 4) + gguf_le(claimed_tensors_.value_or(tensor_count_), 8) +
           gguf_le(claimed_pairs_.value_or(kv_count_), 8) + pairs_ + tensors_;
  }
  std::string bytes() const {
    std::string out = metadata();
    if (data_bytes_ > 0) {
      out.resize((out.size() + alignment_ - 1) / alignment_ * alignment_, '\0');
      out.append(data_bytes_, '\x5a');
    }
    return out;
  }

 private:
  uint32_t version_;
  std::string pairs_;
  std::string tensors_;
  uint64_t kv_count_ = 0;
  uint64_t tensor_count_ = 0;
  std::optional<uint64_t> claimed_tensors_;
  std::optional<uint64_t> claimed_pairs_;
  uint32_t alignment_ = 32;
  uint64_t data_bytes_ = 0;
};

}  // namespace kestry::test
