// JSON text through both parsers and a record reader with a field of every kind; whatever
// parses is written back and must read again as the same value.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_record.h"
#include "fuzz_input.h"

namespace {

using kestry::Json;
namespace json = kestry::json;

// Feeds one input to two JSON parsers, then splits the work: the plain result is written out and
// parsed again, the strict result is read into typed records. Inner and Outer exist to give the
// record reader required, optional and defaulted fields, containers and a nested record. A reader
// may refuse the input; a broken property aborts the run.
struct Inner {
  std::string name;
  std::optional<bool> on;
  static const json::RecordReader<Inner>& json_reader() {
    static const auto reader = json::RecordReader<Inner>("Inner")
                                   .required("name", &Inner::name, {"title"})
                                   .optional("on", &Inner::on);
    return reader;
  }
};

struct Outer {
  int64_t count = 0;
  std::optional<uint32_t> width;
  uint8_t level = 3;
  double ratio = 0;
  std::vector<std::string> tags;
  std::map<std::string, int16_t> sizes;
  std::optional<Inner> inner;
  Json rest;
  static const json::RecordReader<Outer>& json_reader() {
    // Built on the first call and kept for the life of the process, so later inputs reuse the same
    // field table.
    static const auto reader = json::RecordReader<Outer>("Outer")
                                   .required("count", &Outer::count)
                                   .optional("width", &Outer::width, {"w"})
                                   .defaulted("level", &Outer::level)
                                   .defaulted("ratio", &Outer::ratio)
                                   .defaulted("tags", &Outer::tags)
                                   .defaulted("sizes", &Outer::sizes)
                                   .optional("inner", &Outer::inner)
                                   .defaulted("rest", &Outer::rest);
    return reader;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto text = kestry::fuzz::text_of(data, size);
  auto plain = kestry::parse_json(text);
  auto strict = json::parse_strict(text);
  // Must stay ahead of the early return: the code below tests plain alone and then dereferences
  // strict, which this agreement makes valid.
  kestry::fuzz::require(plain.ok() == strict.ok(),
                        "both parsers accept the same texts");
  if (!plain) return 0;

  const std::string written = kestry::dump_json(*plain);
  auto again = kestry::parse_json(written);
  kestry::fuzz::require(again.ok(), "written JSON parses");
  // Compares values, not text, because the writer need not repeat the input's spacing or escapes.
  kestry::fuzz::require(*again == *plain, "written JSON reads as the same value");
  (void)kestry::dump_json(*strict, 2);

  auto record = Outer::json_reader().read(*strict);
  // Refusal is a normal outcome, as for {} without its required count; what breaks the property is
  // a refusal with an empty message.
  if (!record) {
    kestry::fuzz::require(!record.message().empty(), "a refused record says why");
  }
  (void)json::read_value<std::vector<Inner>>(*strict);
  (void)json::read_value<std::map<std::string, std::optional<uint64_t>>>(*strict);
  (void)json::describe_value(*strict);
  return 0;
}
