// One text per command answer, easy to compare in tables: "ok <compact json>" or
// "error <text>".
#pragma once

#include <string>

#include "common/json.h"
#include "common/result.h"

namespace kestry::test {

inline std::string answer_text(const Result<Json>& answer) {
  return answer ? "ok " + dump_json(*answer) : "error " + answer.message();
}

}  // namespace kestry::test
