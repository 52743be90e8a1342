/*
 * Walks the front of a GGUF file once, from the magic to the last tensor descriptor, and returns
 * where the tensor data begins. `read_gguf_metadata` hands a buffered reader to a `Parser`, whose
 * `run` checks the header, then walks the pairs, then the descriptors. That order matters: a pair
 * may change the alignment that the descriptors are checked against. Decoded values go straight to
 * the visitor, which may thus have heard part of a file that later fails.
 */
#include "ai/gguf_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ai/bounded_file_reader.h"
#include "ai/little_endian.h"

namespace kestry::ai {
namespace {

// Large enough for any key or name in one view; the reader never holds more than the file.
constexpr std::size_t kBufferBytes = 1 << 20;
constexpr uint64_t kHeaderBytes = 24;
// The fewest bytes a key/value pair (empty key, one-byte value) and a tensor descriptor (empty
// name, no dimensions) take: the bounds for the counts the header claims.
constexpr uint64_t kMinPairBytes = 8 + 4 + 1;
constexpr uint64_t kMinTensorBytes = 8 + 4 + 4 + 8;

uint64_t fixed_size(GgufType type) {
  switch (type) {
    case GgufType::Uint8:
    case GgufType::Int8:
    case GgufType::Bool:
      return 1;
    case GgufType::Uint16:
    case GgufType::Int16:
      return 2;
    case GgufType::Uint32:
    case GgufType::Int32:
    case GgufType::Float32:
      return 4;
    case GgufType::Uint64:
    case GgufType::Int64:
    case GgufType::Float64:
      return 8;
    case GgufType::String:
    case GgufType::Array:
      return 0;
  }
  return 0;
}

// The fewest bytes one array element of `type` takes.
uint64_t min_element_size(GgufType type) {
  // Never 0 for a type that passed `type_code`, so `array` can divide by it. An empty string still
  // takes its 8-byte length, an empty array its type code and count.
  if (type == GgufType::String) return 8;
  if (type == GgufType::Array) return 4 + 8;
  return fixed_size(type);
}

// Good for one `run`: it starts where the reader stands and keeps references to the reader and
// visitor, so both must outlive it.
class Parser {
 public:
  Parser(BoundedFileReader& in, GgufVisitor& visitor) : in_(in), visitor_(visitor) {}

  Result<GgufLayout> run() {
    GgufLayout layout;
    layout.file_size = in_.size();
    if (in_.size() < kHeaderBytes) return fail("GGUF file shorter than its 24-byte header");
    char magic[4];
    if (!in_.read(magic, 4)) return cut("the header");
    if (std::memcmp(magic, "GGUF", 4) != 0) return fail("Not a GGUF file (bad magic)");
    uint64_t version = 0;
    if (!number(4, version) || !number(8, layout.tensor_count) || !number(8, layout.kv_count))
      return cut("the header");
    if (version != 2 && version != 3)
      return fail("Unsupported GGUF version " + std::to_string(version));
    layout.version = static_cast<uint32_t>(version);
    const uint64_t left = in_.remaining();
    // The two divisions come first so that the products cannot overflow. The sum is tested too:
    // with 100 bytes left, 7 pairs (91) and 4 tensors (96) each pass alone but need 187 together.
    if (layout.kv_count > left / kMinPairBytes || layout.tensor_count > left / kMinTensorBytes ||
        layout.kv_count * kMinPairBytes + layout.tensor_count * kMinTensorBytes > left)
      return fail("GGUF header claims " + std::to_string(layout.kv_count) + " keys and " +
                  std::to_string(layout.tensor_count) + " tensors, more than the file holds");

    for (uint64_t i = 0; i < layout.kv_count; ++i) {
      if (auto pair = key_value(layout); !pair) return pair.error();
    }
    for (uint64_t i = 0; i < layout.tensor_count; ++i) {
      if (auto t = tensor(layout); !t) return t.error();
    }
    layout.metadata_end = in_.offset();
    const uint64_t align = layout.alignment;
    // Rounds up: with alignment 32, an end at 100 gives 131 / 32 * 32 = 128, while 96 stays 96.
    layout.data_offset = (layout.metadata_end + align - 1) / align * align;
    // Can be checked only now, because the data offset depends on where the last descriptor ends.
    // The first comparison keeps the subtraction in the second from wrapping.
    if (layout.tensor_count > 0 &&
        (layout.data_offset > layout.file_size ||
         last_tensor_offset_ > layout.file_size - layout.data_offset))
      return fail("GGUF tensor data starts past the end of the file");
    return layout;
  }

 private:
  bool number(std::size_t n, uint64_t& out) {
    unsigned char bytes[8];
    if (!in_.read(bytes, n)) return false;
    out = little_endian(bytes, n);
    return true;
  }

  Error cut(const std::string& where) {
    return fail("GGUF file ends inside " + where + " at byte " + std::to_string(in_.offset()));
  }

  // A key's length must pass both the format's limit and the bytes left, so the whole key fits
  // one view of the buffer.
  Result<std::string_view> key_name() {
    uint64_t length = 0;
    if (!number(8, length)) return cut("a key");
    if (length > kGgufMaxNameBytes || length > in_.remaining())
      return fail("GGUF key of " + std::to_string(length) + " bytes at byte " +
                  std::to_string(in_.offset() - 8) + " is too long");
    std::string_view text;
    if (!in_.view(static_cast<std::size_t>(length), text)) return cut("a key");
    return text;
  }

  Result<GgufType> type_code(const char* what) {
    uint64_t code = 0;
    if (!number(4, code)) return cut(what);
    if (code > static_cast<uint64_t>(GgufType::Float64))
      return fail("Unknown GGUF value type " + std::to_string(code) + " at byte " +
                  std::to_string(in_.offset() - 4));
    return static_cast<GgufType>(code);
  }

  Result<void> key_value(GgufLayout& layout) {
    auto key = key_name();
    if (!key) return key.error();
    // Compared before the next read, which may refill the buffer under the key's view.
    const bool is_alignment = *key == "general.alignment";
    visitor_.key(*key);
    auto type = type_code("a value type");
    if (!type) return type.error();
    GgufScalar alignment;
    if (auto v = value(*type, 0, is_alignment ? &alignment : nullptr); !v) return v.error();
    if (is_alignment) {
      // The type is tested first, since a string or array leaves `alignment` at its zero default.
      // A power of two shares no bit with the number below it: 32 & 31 is 0, but 48 & 47 is 32.
      if (*type != GgufType::Uint32 || alignment.u == 0 || (alignment.u & (alignment.u - 1)) != 0)
        return fail("GGUF general.alignment must be a power of two stored as a u32");
      layout.alignment = static_cast<uint32_t>(alignment.u);
    }
    return {};
  }

  Result<void> value(GgufType type, int depth, GgufScalar* keep) {
    if (type == GgufType::String) return string();
    if (type == GgufType::Array) return array(depth + 1);
    const uint64_t size = fixed_size(type);
    uint64_t bits = 0;
    if (!number(static_cast<std::size_t>(size), bits)) return cut("a value");
    GgufScalar v;
    v.type = type;
    switch (type) {
      case GgufType::Int8:
      case GgufType::Int16:
      case GgufType::Int32:
      case GgufType::Int64: {
        // Sign extension from `size` bytes to 64 bits: for an Int8 of 0xFF, 0xFF ^ 0x80 is 0x7F,
        // and less 0x80 it wraps to -1; 0x05 becomes 0x85 and then 5 again.
        const uint64_t sign = uint64_t{1} << (size * 8 - 1);
        v.i = static_cast<int64_t>((bits ^ sign) - sign);
        break;
      }
      case GgufType::Float32: {
        const auto b32 = static_cast<uint32_t>(bits);
        float f;
        std::memcpy(&f, &b32, 4);
        v.f = f;
        break;
      }
      case GgufType::Float64:
        std::memcpy(&v.f, &bits, 8);
        break;
      case GgufType::Bool:
        if (bits > 1)
          return fail("GGUF truth value " + std::to_string(bits) + " at byte " +
                      std::to_string(in_.offset() - 1));
        v.u = bits;
        break;
      default:
        v.u = bits;
        break;
    }
    if (keep != nullptr) *keep = v;
    visitor_.scalar(v);
    return {};
  }

  Result<void> string() {
    uint64_t length = 0;
    if (!number(8, length)) return cut("a string length");
    if (length > in_.remaining())
      return fail("GGUF string of " + std::to_string(length) + " bytes at byte " +
                  std::to_string(in_.offset() - 8) + " runs past the end of the file");
    std::string_view text;
    // A string longer than the buffer is skipped, leaving `text` empty; the visitor can tell it
    // from an empty string by `length`.
    if (length <= in_.capacity()) {
      if (!in_.view(static_cast<std::size_t>(length), text)) return cut("a string");
    } else if (!in_.skip(length)) {
      return cut("a string");
    }
    visitor_.string(text, length);
    return {};
  }

  Result<void> array(int depth) {
    // Bounds the recursion between `value` and `array`. An array directly under a key has depth 1,
    // so eight levels pass and a ninth fails.
    if (depth > kGgufMaxArrayDepth)
      return fail("GGUF arrays nested deeper than " + std::to_string(kGgufMaxArrayDepth) +
                  " levels at byte " + std::to_string(in_.offset()));
    auto element = type_code("an array header");
    if (!element) return element.error();
    uint64_t count = 0;
    if (!number(8, count)) return cut("an array header");
    // With 20 bytes left at most 5 Uint32 elements are believed; dividing avoids the overflow that
    // multiplying a huge count could cause.
    if (count > in_.remaining() / min_element_size(*element))
      return fail("GGUF array of " + std::to_string(count) + " elements at byte " +
                  std::to_string(in_.offset() - 12) + " runs past the end of the file");
    visitor_.array_begin(*element, count);
    for (uint64_t i = 0; i < count; ++i) {
      if (auto v = value(*element, depth, nullptr); !v) return v;
    }
    visitor_.array_end();
    return {};
  }

  // The descriptor is taken from one peeked run of the buffer, so that the name's view stays
  // valid while the rest is decoded.
  Result<void> tensor(GgufLayout& layout) {
    const uint64_t start = in_.offset();
    uint64_t length = 0;
    if (!number(8, length)) return cut("a tensor descriptor");
    if (length > kGgufMaxNameBytes || length > in_.remaining())
      return fail("GGUF tensor name of " + std::to_string(length) + " bytes at byte " +
                  std::to_string(start) + " is too long");
    // The longest form the descriptor can take, `length` + 48 bytes; near the end of the file the
    // peek below settles for what is left.
    const uint64_t most = length + 4 + 8 * kGgufMaxDims + 4 + 8;
    std::string_view run;
    if (!in_.peek(static_cast<std::size_t>(std::min(most, in_.remaining())), run))
      return cut("a tensor descriptor");
    const auto* bytes = reinterpret_cast<const unsigned char*>(run.data());
    std::size_t at = static_cast<std::size_t>(length);
    auto take = [&](std::size_t n, uint64_t& out) {
      if (run.size() - at < n) return false;
      out = little_endian(bytes + at, n);
      at += n;
      return true;
    };
    GgufTensorInfo info;
    info.name = run.substr(0, static_cast<std::size_t>(length));
    uint64_t dims = 0;
    if (!take(4, dims)) return tensor_cut(at);
    if (dims > kGgufMaxDims)
      return fail("GGUF tensor at byte " + std::to_string(start) + " has " +
                  std::to_string(dims) + " dimensions");
    info.dim_count = static_cast<uint32_t>(dims);
    uint64_t elements = 1;
    for (uint32_t d = 0; d < info.dim_count; ++d) {
      if (!take(8, info.dims[d])) return tensor_cut(at);
      // Keeps the product at or below 2^62 without computing an overflowing one. A zero dimension
      // skips the division and makes the count 0 for good.
      if (info.dims[d] != 0 && elements > (uint64_t{1} << 62) / info.dims[d])
        return fail("GGUF tensor at byte " + std::to_string(start) + " is too large");
      elements *= info.dims[d];
    }
    uint64_t type = 0;
    if (!take(4, type) || !take(8, info.offset)) return tensor_cut(at);
    info.type = static_cast<uint32_t>(type);
    // `alignment` is final here, all pairs having been read. This bound on the offset is coarse;
    // `run` repeats it once the start of the data is known.
    if (info.offset % layout.alignment != 0 || info.offset > layout.file_size)
      return fail("GGUF tensor at byte " + std::to_string(start) + " has data offset " +
                  std::to_string(info.offset) + ", unaligned or past the end of the file");
    last_tensor_offset_ = std::max(last_tensor_offset_, info.offset);
    // Told before the skip, which may invalidate the name's view. The skip takes only the `at`
    // bytes used, since the peeked run can reach into the next descriptor.
    visitor_.tensor(info);
    (void)in_.skip(at);
    return {};
  }

  // Peeking leaves the reader just after the name's length, so `at` is added to give the true
  // position.
  Error tensor_cut(std::size_t at) {
    return fail("GGUF file ends inside a tensor descriptor at byte " +
                std::to_string(in_.offset() + at));
  }

  BoundedFileReader& in_;
  GgufVisitor& visitor_;
  // Highest offset seen, as descriptors need not come in offset order.
  uint64_t last_tensor_offset_ = 0;
};

}  // namespace

// A null visitor is replaced by one whose methods do nothing, so the parser needs no null checks.
Result<GgufLayout> read_gguf_metadata(const std::filesystem::path& path, GgufVisitor* visitor) {
  auto in = BoundedFileReader::open(path, kBufferBytes);
  if (!in) return in.error();
  GgufVisitor ignore;
  return Parser(*in, visitor != nullptr ? *visitor : ignore).run();
}

}  // namespace kestry::ai
