/*
 * Reads JSON into structs through readers built from member pointers, and compares the results or
 * the exact error texts. Shape holds Point directly, in a list and in a map, so the cases also
 * show how a fault deep inside comes out at the top. Text given to parse still shows repeated
 * keys, whereas read takes a value that was parsed before. Later tests cover number ranges, the
 * wording of found values and the strict parser underneath.
 */
#include "common/json_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestry::json {
namespace {

// A small family of records: one nested in another, in a list and in a map.
struct Point {
  std::int64_t x = 0;
  std::optional<std::uint32_t> y;

  static const RecordReader<Point>& json_reader() {
    // The local static is built once, on the first call, and shared from then on. The order in
    // which fields are added is also their order in the array form, so swapping them changes what
    // [2, 7] means.
    static const auto reader =
        RecordReader<Point>("Point").required("x", &Point::x).optional("y", &Point::y);
    return reader;
  }
};

// Brings the three kinds of field together. A required field must be given; an optional one is
// empty when missing or null; a defaulted one keeps its initializer when missing but refuses null.
struct Shape {
  std::string name;
  std::optional<Point> origin;
  std::vector<Point> points;
  std::map<std::string, Point> marks;
  bool visible = true;
  std::optional<std::uint64_t> count;
  std::optional<double> weight;
  std::optional<Json> extra;
  std::optional<std::vector<std::string>> tags;
  std::optional<std::map<std::string, bool>> flags;

  static const RecordReader<Shape>& json_reader() {
    // The names in braces are other keys for the same field. Error texts use the main name,
    // whichever key the text had.
    static const auto reader = RecordReader<Shape>("Shape")
                                   .required("name", &Shape::name, {"title", "label"})
                                   .optional("origin", &Shape::origin)
                                   .defaulted("points", &Shape::points)
                                   .defaulted("marks", &Shape::marks)
                                   .defaulted("visible", &Shape::visible)
                                   .optional("count", &Shape::count)
                                   .optional("weight", &Shape::weight)
                                   .optional("extra", &Shape::extra)
                                   .optional("tags", &Shape::tags)
                                   .optional("flags", &Shape::flags);
    return reader;
  }
};

// Trailing fields with defaults may be left out of the array form.
struct Counter {
  std::uint32_t value = 0;
  std::int64_t step = 1;

  static const RecordReader<Counter>& json_reader() {
    static const auto reader = RecordReader<Counter>("Counter")
                                   .required("value", &Counter::value)
                                   .defaulted("step", &Counter::step);
    return reader;
  }
};

// Puts success and failure into one string, so a table can hold both outcomes in the same column.
std::string error_of(std::string_view text) {
  auto r = Shape::json_reader().parse(text);
  return r ? "<read>" : r.message();
}

TEST(JsonRecord, ReadsNestedRecordsInRecordListAndMap) {
  // Objects and arrays are mixed on purpose: [2, 7] reads as x = 2 and y = 7, and [20, null] as x
  // = 20 with y absent. The count is the largest u64, which a detour through a signed integer or a
  // double would damage.
  auto shape = Shape::json_reader().parse(R"({
    "name": "tri", "origin": {"x": -3, "y": 4},
    "points": [{"x": 1}, [2, 7], {"y": null, "x": 3}],
    "marks": {"a": {"x": 10, "y": 11}, "b": [20, null]},
    "visible": false, "count": 18446744073709551615, "weight": 2,
    "extra": {"any": [1, "two", null]}, "tags": ["t"], "flags": {"f": true}
  })");
  ASSERT_TRUE(shape) << shape.message();
  EXPECT_EQ(shape->name, "tri");
  ASSERT_TRUE(shape->origin);
  EXPECT_EQ(shape->origin->x, -3);
  EXPECT_EQ(shape->origin->y, 4u);
  ASSERT_EQ(shape->points.size(), 3u);
  EXPECT_EQ(shape->points[0].y, std::nullopt);
  EXPECT_EQ(shape->points[1].x, 2);
  EXPECT_EQ(shape->points[1].y, 7u);
  EXPECT_EQ(shape->points[2].x, 3);
  ASSERT_EQ(shape->marks.size(), 2u);
  EXPECT_EQ(shape->marks.at("a").y, 11u);
  EXPECT_EQ(shape->marks.at("b").x, 20);
  EXPECT_EQ(shape->marks.at("b").y, std::nullopt);
  EXPECT_FALSE(shape->visible);
  EXPECT_EQ(shape->count, UINT64_MAX);
  // An integer is accepted for a floating point field. The reverse does not hold: 2.0 is refused
  // for an integer field.
  EXPECT_EQ(shape->weight, 2.0);
  EXPECT_EQ(dump_json(*shape->extra), R"({"any":[1,"two",null]})");
  EXPECT_EQ(shape->tags, std::vector<std::string>{"t"});
  EXPECT_EQ(shape->flags, (std::map<std::string, bool>{{"f", true}}));
}

TEST(JsonRecord, NullAndMissingAreAbsentAndUnknownKeysAreSkipped) {
  // Keys are case-sensitive, so "Name" is an unknown key and its integer does no harm. Unknown
  // keys may hold anything and may repeat.
  auto shape = Shape::json_reader().parse(R"({
    "Name": 1, "origin": null, "count": null, "ignored": {"deep": [1, {"x": "y"}]},
    "name": "n", "ignored": "again", "tags": null
  })");
  ASSERT_TRUE(shape) << shape.message();
  EXPECT_EQ(shape->name, "n");
  EXPECT_EQ(shape->origin.has_value(), false);
  EXPECT_EQ(shape->count, std::nullopt);
  EXPECT_EQ(shape->tags, std::nullopt);
  EXPECT_TRUE(shape->points.empty());
  EXPECT_TRUE(shape->visible) << "a defaulted field keeps its initial value";
}

TEST(JsonRecord, AliasesAndFieldsGivenTwice) {
  struct Case {
    const char* text;
    const char* expected;  // "<read>" when the record reads
  };
  // Repeats are counted per field and not per spelling, so "label" with "title" is a duplicate of
  // `name` although that key is not in the text. The check also applies inside a nested record, as
  // with the two x values in origin.
  const Case cases[] = {
      {R"({"title": "t"})", "<read>"},
      {R"({"label": "l"})", "<read>"},
      {R"({"name": "a", "title": "b"})", "duplicate field `name`"},
      {R"({"label": "a", "title": "b"})", "duplicate field `name`"},
      {R"({"name": "a", "name": "b"})", "duplicate field `name`"},
      {R"({"name": "a", "count": 1, "count": 1})", "duplicate field `count`"},
      {R"({"name": "a", "origin": {"x": 1, "x": 2}})", "duplicate field `x`"},
      {R"({"name": "a", "ignored": 1, "ignored": 2})", "<read>"},
      {R"({"Title": "a"})", "missing field `name`"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;

  // An already-parsed value kept one value per key: only key plus alias can repeat there.
  auto parsed = parse_json(R"({"name": "first", "name": "last"})");
  ASSERT_TRUE(parsed);
  auto shape = Shape::json_reader().read(*parsed);
  ASSERT_TRUE(shape) << shape.message();
  EXPECT_EQ(shape->name, "last");
  auto both = parse_json(R"({"title": "a", "name": "b"})");
  ASSERT_TRUE(both);
  EXPECT_EQ(Shape::json_reader().read(*both).message(), "duplicate field `name`");
}

TEST(JsonRecord, ArrayFormTakesFieldsInOrder) {
  auto point = Point::json_reader().parse("[5, 6]");
  ASSERT_TRUE(point) << point.message();
  EXPECT_EQ(point->x, 5);
  EXPECT_EQ(point->y, 6u);

  // The one element fills value, and step keeps its initial 1.
  auto counter = Counter::json_reader().parse("[5]");
  ASSERT_TRUE(counter) << counter.message();
  EXPECT_EQ(counter->step, 1);

  struct Case {
    const char* text;
    const char* expected;
  };
  // An optional field may be null in the array form but not left out: [5] is too short for Point,
  // and the second place must at least hold null. A defaulted field at the end may be left out, as
  // Counter shows.
  const Case point_cases[] = {
      {"[]", "invalid length 0, expected struct Point with 2 elements"},
      {"[5]", "invalid length 1, expected struct Point with 2 elements"},
      {"[5, null, 7]", "invalid length 3, expected struct Point with 2 elements"},
      {"[null, 1]", "invalid type: null, expected i64"},
      // Elements are read before the count is judged, as the text is read left to right.
      {"[5, \"y\", 7]", "invalid type: string \"y\", expected u32"},
  };
  for (const auto& c : point_cases) {
    auto r = Point::json_reader().parse(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.message(), c.expected) << c.text;
  }
  // The required value is missing, so this fails. The text still speaks of 2 elements, counting
  // the defaulted one as well.
  EXPECT_EQ(Counter::json_reader().parse("[]").message(),
            "invalid length 0, expected struct Counter with 2 elements");
}

TEST(JsonRecord, WrongKindsNameWhatWasFoundAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The cases go from the whole record to its fields and on to nested values. Errors carry no
  // path: a bad x inside points reads the same as a bad x in a Point alone. The expected side
  // names the innermost type that failed, such as i64 for x, and not the record around it.
  const Case cases[] = {
      {R"("shape")", R"(invalid type: string "shape", expected struct Shape)"},
      {"5", "invalid type: integer `5`, expected struct Shape"},
      {"true", "invalid type: boolean `true`, expected struct Shape"},
      {"null", "invalid type: null, expected struct Shape"},
      {R"({"name": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"name": null})", "invalid type: null, expected a string"},
      {R"({"name": "n", "visible": "yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"name": "n", "visible": null})", "invalid type: null, expected a boolean"},
      {R"({"name": "n", "count": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"name": "n", "count": "7"})", R"(invalid type: string "7", expected u64)"},
      {R"({"name": "n", "weight": "x"})", R"(invalid type: string "x", expected f64)"},
      {R"({"name": "n", "tags": {}})", "invalid type: map, expected a sequence"},
      {R"({"name": "n", "tags": [1]})", "invalid type: integer `1`, expected a string"},
      {R"({"name": "n", "flags": []})", "invalid type: sequence, expected a map"},
      {R"({"name": "n", "flags": {"a": true, "b": 1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"name": "n", "origin": 5})", "invalid type: integer `5`, expected struct Point"},
      {R"({"name": "n", "points": [[1], {"x": 1}]})", "invalid length 1, expected struct Point with 2 elements"},
      {R"({"name": "n", "points": [{"x": true}]})", "invalid type: boolean `true`, expected i64"},
      {R"({"name": "n", "marks": {"m": null}})", "invalid type: null, expected struct Point"},
      {R"({"name": "n", "marks": {"m": {}}})", "missing field `x`"},
      {"{}", "missing field `name`"},
      // The first fault in document order wins; missing fields come after the whole scan.
      {R"({"count": "bad", "name": 5})", R"(invalid type: string "bad", expected u64)"},
      {R"({"count": "bad"})", R"(invalid type: string "bad", expected u64)"},
      {R"({"visible": 1, "name": "a", "name": "b"})", "invalid type: integer `1`, expected a boolean"},
      {R"({"name": "a", "name": "b", "visible": 1})", "duplicate field `name`"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(JsonRecord, IntegersOutsideTheirKindAreInvalidValuesFloatsInvalidTypes) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The wording depends on how the number was parsed. 9223372036854775808 still fits an unsigned
  // 64-bit integer, so it is an integer out of range for i64. -9223372036854775809 fits no 64-bit
  // integer and becomes a double, so its type is wrong. -0 is a double too, since integers have no
  // negative zero, and 1e3 is one because of its exponent.
  const Case cases[] = {
      {R"({"x": 0, "y": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"x": 0, "y": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"x": 0, "y": 4294967295})", "<read>"},
      {R"({"x": 9223372036854775807})", "<read>"},
      {R"({"x": -9223372036854775808})", "<read>"},
      {R"({"x": 9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"x": -9223372036854775809})", "invalid type: floating point `-9.223372036854776e18`, expected i64"},
      {R"({"x": 1e3})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"x": 2.0})", "invalid type: floating point `2.0`, expected i64"},
      {R"({"x": -0})", "invalid type: floating point `-0.0`, expected i64"},
  };
  for (const auto& c : cases) {
    auto r = Point::json_reader().parse(c.text);
    EXPECT_EQ(r ? "<read>" : r.message(), c.expected) << c.text;
  }
  EXPECT_EQ(error_of(R"({"name": "n", "count": -1})"), "invalid value: integer `-1`, expected u64");
  // This is one above the largest u64, so it turns into a double and is reported as a wrong type,
  // not as a value out of range.
  EXPECT_EQ(error_of(R"({"name": "n", "count": 18446744073709551616})"),
            "invalid type: floating point `1.8446744073709552e19`, expected u64");
  // read_value works without a record around it. 2147483648 is 2 to the power of 31, one more than
  // i32 can hold.
  EXPECT_EQ(read_value<std::int32_t>(Json(2147483648LL)).message(),
            "invalid value: integer `2147483648`, expected i32");
}

TEST(JsonRecord, DescribesValuesAsTheErrorTextsNameThem) {
  struct Case {
    Json value;
    const char* expected;
  };
  const Case cases[] = {
      {Json(nullptr), "null"},
      {Json(false), "boolean `false`"},
      {Json(-5), "integer `-5`"},
      {Json(1.5), "floating point `1.5`"},
      {Json(2.0), "floating point `2.0`"},
      {Json(1e300), "floating point `1e300`"},
      {Json(1e16), "floating point `1e16`"},
      {Json(1e15), "floating point `1000000000000000.0`"},
      {Json(123.456), "floating point `123.456`"},
      {Json(0.0001), "floating point `0.0001`"},
      {Json(1.5e-7), "floating point `1.5e-7`"},
      {Json(-0.0), "floating point `-0.0`"},
      {Json("a\"b\\c\n\x01\x7f"), R"(string "a\"b\\c\n\u{1}\u{7f}")"},
      {Json("h\xC3\xA9"), "string \"h\xC3\xA9\""},
      {Json::array(), "sequence"},
      {Json::object(), "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_value(c.value), c.expected) << dump_json(c.value);
}

TEST(JsonRecord, RepeatedKeysInsideFreeValuesAndMapsKeepTheLastValue) {
  // The duplicate error is for the fields of a record. Inside a free value or a map the last one
  // wins at each depth: a goes from 1 to 3, the inner c from 1 to 2, and flag f from true to
  // false.
  auto shape = Shape::json_reader().parse(
      R"({"name": "n", "extra": {"a": 1, "b": [{"c": 1, "c": 2}], "a": 3},
          "flags": {"f": true, "g": true, "f": false}})");
  ASSERT_TRUE(shape) << shape.message();
  EXPECT_EQ(dump_json(*shape->extra), R"({"a":3,"b":[{"c":2}]})");
  EXPECT_EQ(shape->flags, (std::map<std::string, bool>{{"f", false}, {"g", true}}));
  // Every occurrence is still read, so a bad earlier value is not hidden by a later one.
  EXPECT_EQ(error_of(R"({"name": "n", "flags": {"f": 1, "f": true}})"),
            "invalid type: integer `1`, expected a boolean");
}

TEST(JsonRecord, StrictParseKeepsEveryOccurrenceAndRefusesBadText) {
  // Blanks around the document are allowed. Both k entries survive with j between them, whereas
  // parse_json keeps one value for each key.
  auto v = parse_strict(R"( {"k": 1, "j": 2, "k": 3} )");
  ASSERT_TRUE(v) << v.message();
  EXPECT_EQ(dump_json(*v), R"({"k":1,"j":2,"k":3})");
  // A second document after the first is refused, so the text must hold exactly one value.
  EXPECT_FALSE(parse_strict(R"({"k": 1} {})"));
  // The byte C3 opens a two-byte UTF-8 sequence, but 28 cannot continue it, so the string is not
  // valid UTF-8.
  EXPECT_FALSE(parse_strict("\"\xC3\x28\""));
  // The three leading bytes are a UTF-8 byte order mark. It is not skipped, so a caller whose text
  // may start with one has to remove it first.
  EXPECT_FALSE(Shape::json_reader().parse("\xEF\xBB\xBF{\"name\": \"n\"}"));
  EXPECT_EQ(Shape::json_reader().name(), "Shape");
  // Ten counts fields and not keys: the aliases "title" and "label" add nothing.
  EXPECT_EQ(Shape::json_reader().field_count(), 10u);
}

}  // namespace
}  // namespace kestry::json
