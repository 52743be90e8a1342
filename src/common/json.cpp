#include "common/json.h"

namespace kestry {

Result<Json> parse_json(std::string_view text) {
  try {
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                             /*ignore_comments=*/false);
    return value;
  } catch (const nlohmann::json::exception& e) {
    return fail(e.what());
  }
}

std::string dump_json(const Json& value, int indent) {
  return value.dump(indent, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kestry
