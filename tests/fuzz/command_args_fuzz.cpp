// A command's arguments object decoded as every kind of argument the command table declares.
// The first input byte picks the payload shape (a JSON text, or a raw byte body), the rest is
// the payload; a refused argument names its key and its command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_args.h"
#include "common/json.h"
#include "common/json_record.h"
#include "fuzz_input.h"

namespace {

using kestry::Json;
using kestry::Result;
namespace arg = kestry::app::arg;

constexpr std::string_view kCommand = "fuzz_command";

struct Size {
  uint32_t width = 0;
  std::optional<uint32_t> height;
  static const kestry::json::RecordReader<Size>& json_reader() {
    static const auto reader = kestry::json::RecordReader<Size>("Size")
                                   .required("width", &Size::width)
                                   .optional("height", &Size::height);
    return reader;
  }
};

Result<Size> read_size(const Json& value) { return kestry::json::read_value<Size>(value); }

template <class Arg>
void decode(const Arg& argument, const Json& args) {
  auto value = argument.decode(args, kCommand);
  if (value) return;
  const std::string& message = value.message();
  kestry::fuzz::require(message.starts_with("invalid args `" + argument.key + "` for command `" +
                                            std::string(kCommand) + "`: "),
                        "a decoding error names its key and command");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Json args;
  if (data[0] == 'b') {
    args = Json::binary(std::vector<uint8_t>(data + 1, data + size));
  } else {
    auto parsed = kestry::json::parse_strict(kestry::fuzz::text_of(data + 1, size - 1));
    if (!parsed) return 0;
    args = std::move(*parsed);
  }
  decode(arg::text("relativePath"), args);
  decode(arg::optional_text("newName"), args);
  decode(arg::boolean("pinned"), args);
  decode(arg::optional_boolean("pinned"), args);
  decode(arg::text_list("ids"), args);
  decode(arg::optional_text_list("ids"), args);
  decode(arg::optional_u32("width"), args);
  decode(arg::optional_u64("size"), args);
  decode(arg::json_value("value"), args);
  decode(arg::optional_json_value("value"), args);
  decode(arg::record("size", "Size", &read_size), args);
  decode(arg::record("settings", "AppConfig"), args);
  return 0;
}
