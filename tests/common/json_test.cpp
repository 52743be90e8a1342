/*
 * Pins down how parse_json and dump_json treat the awkward corners of JSON: repeated keys, text
 * that is not exactly one value, number kinds, and bytes that are not UTF-8. Parsing returns a
 * result that must be tested before it is dereferenced, with the reason for a refusal in
 * message(). Dumping returns a plain string, so bad bytes have to be replaced there rather than
 * reported.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestry {
namespace {

TEST(ParseJson, RepeatedKeyKeepsFirstPositionAndLastValue) {
  // The later "a" overwrites 1 with 2 but keeps its place before "b", and {"x": 1} is replaced
  // whole by [3], not merged.
  auto v = parse_json(R"({"a": 1, "b": {"x": 1}, "a": 2, "b": [3]})");
  ASSERT_TRUE(v) << v.message();
  EXPECT_EQ(dump_json(*v), R"({"a":2,"b":[3]})");
}

TEST(ParseJson, RepeatedKeyInNestedObjectKeepsLastValue) {
  auto v = parse_json(R"([{"k": "one", "k": "two"}])");
  ASSERT_TRUE(v) << v.message();
  EXPECT_EQ((*v)[0]["k"], "two");
  EXPECT_EQ((*v)[0].size(), 1u);
}

TEST(ParseJson, RefusesWhatIsNotOneJsonValue) {
  struct Case {
    std::string text;
    std::string error_part;
  };
  // The 200 nested arrays are well-formed, so it is the depth limit that refuses them. Likewise
  // 1e400 fits the grammar but exceeds the largest double, about 1.8e308.
  const Case cases[] = {
      {"", "parse error"},
      {"{} x", "parse error"},
      {"[1,]", "parse error"},
      {"\xEF\xBB\xBF{}", "byte-order mark"},
      {"\"a\xFF\"", "UTF-8"},
      {"1e400", "number overflow"},
      {std::string(200, '[') + std::string(200, ']'), "recursion limit exceeded"},
  };
  for (const auto& c : cases) {
    auto v = parse_json(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_NE(v.message().find(c.error_part), std::string::npos) << c.text << " -> " << v.message();
    // The JSON library's exception tag must not leak into the message.
    EXPECT_EQ(v.message().find("[json.exception"), std::string::npos) << v.message();
  }
}

TEST(ParseJson, ErrorTextIsValidUtf8EvenWhenInputIsNot) {
  auto v = parse_json("\xFF\xFE");
  ASSERT_FALSE(v);
  // Writing the message must neither throw nor keep the raw bytes.
  EXPECT_EQ(v.message().find('\xFF'), std::string::npos) << v.message();
}

TEST(ParseJson, AcceptsWhiteSpaceAroundTheValueAndKeepsNumberKinds) {
  auto v = parse_json(" \n\t{\"u\": 5, \"i\": -5, \"f\": 1.5, \"z\": -0}\r\n ");
  ASSERT_TRUE(v) << v.message();
  EXPECT_TRUE((*v)["u"].is_number_unsigned());
  EXPECT_TRUE((*v)["i"].is_number_integer());
  EXPECT_TRUE((*v)["f"].is_number_float());
  // An integer zero could not hold the sign that signbit checks below, so -0 has to become a
  // float.
  EXPECT_TRUE((*v)["z"].is_number_float());
  EXPECT_TRUE(std::signbit((*v)["z"].get<double>()));
}

TEST(DumpJson, ReplacesInvalidUtf8InKeysAndValuesInsteadOfThrowing) {
  Json v = Json::object();
  v["page\xC3"] = "name\xFF";
  EXPECT_EQ(dump_json(v), "{\"page\xEF\xBF\xBD\":\"name\xEF\xBF\xBD\"}");
  EXPECT_EQ(dump_json(Json::array({1, Json::array()}), 2), "[\n  1,\n  []\n]");
}

}  // namespace
}  // namespace kestry
