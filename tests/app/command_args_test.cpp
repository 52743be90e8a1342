// Argument decoding: each kind against a missing key, null, the wrong JSON type, fractions,
// negative and too large numbers and a raw byte body, with the exact texts the front end gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_table.h"
#include "config/app_config.h"
#include "support/dispatch_harness.h"

namespace kestry::app {
namespace {

using test::DispatchHarness;

template <class T>
Json to_value(const T& v) {
  return Json(v);
}
// Chosen over the general template for optionals because it is the more specialised one. An empty
// optional is echoed as null, so a missing key and an explicit null both show as "ok null".
template <class T>
Json to_value(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// One command per kind, each echoing its decoded argument "k".
CommandTable echo_table() {
  CommandTable t;
  // The generic parameter lets one handler serve every decoder: it receives whatever type the
  // argument kind yields, and to_value picks the matching overload.
  auto echo = [](AppHandle&, auto value) -> Result<Json> { return to_value(value); };
  t.sync("take_text", arguments(arg::text("k")), "", echo);
  t.sync("take_opt_text", arguments(arg::optional_text("k")), "", echo);
  t.sync("take_bool", arguments(arg::boolean("k")), "", echo);
  t.sync("take_opt_bool", arguments(arg::optional_boolean("k")), "", echo);
  t.sync("take_texts", arguments(arg::text_list("k")), "", echo);
  t.sync("take_opt_texts", arguments(arg::optional_text_list("k")), "", echo);
  t.sync("take_u32", arguments(arg::optional_u32("k")), "", echo);
  t.sync("take_u64", arguments(arg::optional_u64("k")), "", echo);
  t.sync("take_json", arguments(arg::json_value("k")), "", echo);
  t.sync("take_opt_json", arguments(arg::optional_json_value("k")), "", echo);
  // Without a converter a record is passed on as raw JSON. Only its outer shape is checked, so an
  // object or an array gets through while null and a string are refused; the second name appears
  // in the error text.
  t.sync("take_payload", arguments(arg::record("k", "CreateTaskPayload")), "", echo);
  // With a converter the fields are decoded too. A failure inside is still reported under the
  // argument's key: a clearedAt of 1.5 yields an error for `k` that expects i64.
  t.sync("take_config", arguments(arg::record("k", "AppConfig", &config::app_config_from_value)),
         "", [](AppHandle&, config::AppConfig c) -> Result<Json> { return config::to_json(c); });
  // Two arguments of different kinds make the order of decoding visible. The braces build a JSON
  // array, as in ["x",true].
  t.sync("take_two", arguments(arg::text("a"), arg::boolean("b")), "",
         [](AppHandle&, std::string a, bool b) -> Result<Json> { return Json{a, b}; });
  return t;
}

// The expected text is the harness's whole answer: "ok " and the echoed JSON, or "error " and the
// message.
struct Case {
  const char* command;
  const char* args;  // JSON text; "bytes" for a raw byte body
  std::string expected;
};

// The key is fixed to `k`, so this fits only the commands with that single argument; take_two
// spells out its texts.
std::string bad(const std::string& command, const std::string& detail) {
  return "error invalid args `k` for command `" + command + "`: " + detail;
}
// The command is named twice, once by the outer text and once by the detail: "error invalid args
// `k` for command `take_text`: command take_text missing required key k".
std::string missing(const std::string& command) {
  return bad(command, "command " + command + " missing required key k");
}
std::string bytes(const std::string& command) {
  return bad(command, "command " + command +
                          " expected a value for key k but the IPC call used a bytes payload");
}

// Optional kinds accept a missing key and null, but a byte body is refused even for them. A plain
// JSON value accepts null yet still needs its key. For integers, a whole number out of range is an
// invalid value, while a fraction or another JSON type is an invalid type: u32 takes 4294967295
// and refuses 4294967296. In a list the first bad element is reported, by its own type and without
// its position.
TEST(CommandArgs, EachKindDecodesOrRefusesWithItsText) {
  const std::vector<Case> cases = {
      {"take_text", R"({"k":"a"})", "ok \"a\""},
      {"take_text", R"({})", missing("take_text")},
      {"take_text", R"({"k":null})", bad("take_text", "invalid type: null, expected a string")},
      {"take_text", R"({"k":5})", bad("take_text", "invalid type: integer `5`, expected a string")},
      {"take_text", "bytes", bytes("take_text")},
      {"take_opt_text", R"({})", "ok null"},
      {"take_opt_text", R"({"k":null})", "ok null"},
      {"take_opt_text", R"({"k":"a"})", "ok \"a\""},
      {"take_opt_text", R"({"k":true})",
       bad("take_opt_text", "invalid type: boolean `true`, expected a string")},
      {"take_opt_text", "bytes", bytes("take_opt_text")},
      {"take_bool", R"({"k":false})", "ok false"},
      {"take_bool", R"({})", missing("take_bool")},
      {"take_bool", R"({"k":null})", bad("take_bool", "invalid type: null, expected a boolean")},
      {"take_bool", R"({"k":"true"})",
       bad("take_bool", "invalid type: string \"true\", expected a boolean")},
      {"take_bool", "bytes", bytes("take_bool")},
      {"take_opt_bool", R"({"k":null})", "ok null"},
      {"take_opt_bool", R"({"k":1})",
       bad("take_opt_bool", "invalid type: integer `1`, expected a boolean")},
      {"take_texts", R"({"k":[]})", "ok []"},
      {"take_texts", R"({"k":["a","b"]})", "ok [\"a\",\"b\"]"},
      {"take_texts", R"({})", missing("take_texts")},
      {"take_texts", R"({"k":"a"})",
       bad("take_texts", "invalid type: string \"a\", expected a sequence")},
      {"take_texts", R"({"k":["a",1]})",
       bad("take_texts", "invalid type: integer `1`, expected a string")},
      {"take_texts", R"({"k":{"a":1}})", bad("take_texts", "invalid type: map, expected a sequence")},
      {"take_opt_texts", R"({"k":null})", "ok null"},
      {"take_opt_texts", R"({"k":[1]})",
       bad("take_opt_texts", "invalid type: integer `1`, expected a string")},
      {"take_u32", R"({})", "ok null"},
      {"take_u32", R"({"k":null})", "ok null"},
      {"take_u32", R"({"k":0})", "ok 0"},
      {"take_u32", R"({"k":4294967295})", "ok 4294967295"},
      {"take_u32", R"({"k":4294967296})",
       bad("take_u32", "invalid value: integer `4294967296`, expected u32")},
      {"take_u32", R"({"k":-1})", bad("take_u32", "invalid value: integer `-1`, expected u32")},
      {"take_u32", R"({"k":1.5})", bad("take_u32", "invalid type: floating point `1.5`, expected u32")},
      {"take_u32", R"({"k":"7"})", bad("take_u32", "invalid type: string \"7\", expected u32")},
      {"take_u32", "bytes", bytes("take_u32")},
      {"take_u64", R"({"k":18446744073709551615})", "ok 18446744073709551615"},
      {"take_u64", R"({"k":-1})", bad("take_u64", "invalid value: integer `-1`, expected u64")},
      {"take_u64", R"({"k":0.5})", bad("take_u64", "invalid type: floating point `0.5`, expected u64")},
      {"take_u64", R"({"k":[]})", bad("take_u64", "invalid type: sequence, expected u64")},
      {"take_json", R"({"k":null})", "ok null"},
      {"take_json", R"({"k":{"x":[1,"y"]}})", "ok {\"x\":[1,\"y\"]}"},
      {"take_json", R"({})", missing("take_json")},
      {"take_json", "bytes", bytes("take_json")},
      {"take_opt_json", R"({})", "ok null"},
      {"take_opt_json", R"({"k":7})", "ok 7"},
      {"take_payload", R"({"k":{"title":"t"}})", "ok {\"title\":\"t\"}"},
      {"take_payload", R"({"k":["t"]})", "ok [\"t\"]"},
      {"take_payload", R"({})", missing("take_payload")},
      {"take_payload", R"({"k":null})",
       bad("take_payload", "invalid type: null, expected struct CreateTaskPayload")},
      {"take_payload", R"({"k":"t"})",
       bad("take_payload", "invalid type: string \"t\", expected struct CreateTaskPayload")},
      {"take_payload", "bytes", bytes("take_payload")},
      {"take_config", R"({"k":5})",
       bad("take_config", "invalid type: integer `5`, expected struct AppConfig")},
      {"take_config", R"({"k":{"clearedAt":1.5}})",
       bad("take_config", "invalid type: floating point `1.5`, expected i64")},
      // Arguments that are not an object hold no keys.
      {"take_text", R"(["a"])", missing("take_text")},
      {"take_opt_text", R"("a")", "ok null"},
  };
  // One harness serves all rows, so a handler added to the table should keep no state between
  // calls.
  DispatchHarness h(echo_table());
  for (const Case& c : cases) {
    // The word "bytes" is not valid JSON, so it has to be recognised before parsing. A binary
    // value is a kind of its own, distinct from an array of the same three numbers.
    const Json args =
        std::string(c.args) == "bytes" ? Json::binary({1, 2, 3}) : Json::parse(c.args);
    EXPECT_EQ(h.call(c.command, args), c.expected) << c.command << " " << c.args;
  }
}

// This is 2^64, one more than the largest u64. The parser can hold it only as a floating point
// number, so it fails as a wrong type and not as a value out of range.
TEST(CommandArgs, TooLargeForU64IsAFloatingPointTypeError) {
  DispatchHarness h(echo_table());
  const std::string answer = h.call("take_u64", Json::parse(R"({"k":18446744073709551616})"));
  // Finding the text at position 0 means the answer starts with it. The digits in between are left
  // open, since they depend on how the float is printed.
  EXPECT_EQ(answer.rfind(bad("take_u64", "invalid type: floating point `"), 0), 0u) << answer;
  EXPECT_NE(answer.find("`, expected u64"), std::string::npos) << answer;
}

// Decoding stops at the first failure in the order the command declares: with a wrong and b
// missing, only a is named. Once a is valid, b is reported.
TEST(CommandArgs, TheFirstFailingArgumentInOrderIsReported) {
  DispatchHarness h(echo_table());
  EXPECT_EQ(h.call("take_two", Json::parse(R"({"a":5})")),
            "error invalid args `a` for command `take_two`: invalid type: integer `5`, expected a "
            "string");
  EXPECT_EQ(h.call("take_two", Json::parse(R"({"a":"x"})")),
            "error invalid args `b` for command `take_two`: command take_two missing required "
            "key b");
  // The order of keys in the object plays no part, and a key that no argument asks for is ignored.
  EXPECT_EQ(h.call("take_two", Json::parse(R"({"b":true,"a":"x","other":[1]})")),
            "ok [\"x\",true]");
}

}  // namespace
}  // namespace kestry::app
