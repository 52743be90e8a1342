#include "common/json.h"

#include "common/json_text_parser.h"

namespace kestry {

Result<Json> parse_json(std::string_view text) {
  return parse_json_text(text, RepeatedKeys::keep_last);
}

std::string dump_json(const Json& value, int indent) {
  // With the replacing error handler the serializer has nothing left to throw for.
  return value.dump(indent, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kestry
