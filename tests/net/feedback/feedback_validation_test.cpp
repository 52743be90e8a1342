/*
 * Checks the two steps a feedback message passes before it is reported: read_feedback_payload
 * turns JSON into a payload or an error message, and validate_feedback trims it, checks its
 * lengths and normalises its type. Reading enforces the presence and type of keys but leaves the
 * text as it came; the trimming and the limits belong to validation. Most validation cases build
 * the payload directly, so they do not depend on the reader.
 */
#include "net/feedback/feedback_validation.h"

#include <gtest/gtest.h>

#include <string>

namespace kestry::net {
namespace {

std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Leaves the remaining fields at their defaults, so a case can fail validation just through the
// three given here.
FeedbackPayload payload(std::string subject, std::string message, std::string type = "bug") {
  FeedbackPayload p;
  p.subject = std::move(subject);
  p.message = std::move(message);
  p.feedback_type = std::move(type);
  return p;
}

TEST(FeedbackValidation, BoundsInCodePointsAfterTrimming) {
  const std::string kShort = "Feedback subject must be at least 3 characters long.";
  const std::string kLongSubject = "Subject exceeds maximum length of 200 characters.";
  const std::string kLongMessage = "Message exceeds maximum length of 5000 characters.";
  // This space and the next lie outside ASCII, so trimming that knew just blanks, tabs and
  // newlines would leave them in and count them.
  const std::string nbsp = "\u00A0";
  const std::string ideographic = "\u3000";
  // Separates code points from bytes: two of these are 6 bytes but still too short for the minimum
  // of 3, and 200 of them are 600 bytes yet fit the limit of 200.
  const std::string three_bytes = "\u20AC";  // €
  struct Case {
    std::string subject;
    std::string message;
    std::string error;  // empty: valid
  } cases[] = {
      {"  ab  ", "", kShort},
      {" \t\n" + nbsp + "abc" + ideographic + " ", "", ""},
      {three_bytes + three_bytes, "", kShort},
      {repeat("a", 200), "", ""},
      {repeat("a", 201), "", kLongSubject},
      {"   " + repeat("a", 200) + nbsp, "", ""},
      {repeat(three_bytes, 200), "", ""},
      {repeat(three_bytes, 201), "", kLongSubject},
      {"abc", repeat("m", 5000), ""},
      {"abc", repeat("m", 5001), kLongMessage},
      {"abc", repeat(three_bytes, 5000), ""},
      {"ab", repeat("m", 5001), kShort},  // the subject is checked first
  };
  // The limits are inclusive, so each has a case on it and one just past it: 200 and 201 for the
  // subject, 5000 and 5001 for the message. The padded 200-character subject passes because its
  // length is taken after trimming.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject.substr(0, 20));
    auto p = payload(c.subject, c.message);
    auto result = validate_feedback(p);
    if (c.error.empty()) {
      ASSERT_TRUE(result) << result.message();
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.message(), c.error);
    }
  }
}

TEST(FeedbackValidation, TrimsAndNormalisesTheType) {
  // The message is blank on purpose: it trims to nothing and is still valid, as there is no
  // minimum length for a message.
  auto p = payload(" \u3000Crash on save\u00A0\n", "   ", "x");
  struct Case {
    std::string type;
    std::string normalised;
  } cases[] = {{"bug", "bug"},         {"crash", "crash"},     {"feature", "feature"},
               {"general", "general"}, {"ux_friction", "ux_friction"},
               {"Bug", "general"},     {" bug", "general"},    {"feature_request", "general"},
               {"", "general"}};
  for (const auto& c : cases) {
    p.feedback_type = c.type;
    auto result = validate_feedback(p);
    ASSERT_TRUE(result);
    // Types match exactly. A capital letter, a leading space or an unknown word is no error; it
    // falls back to "general".
    EXPECT_EQ(result->feedback_type, c.normalised) << c.type;
    EXPECT_EQ(result->subject, "Crash on save");
    EXPECT_EQ(result->message, "");
  }
}

TEST(FeedbackPayloadReading, RequiredOptionalAndIgnoredKeys) {
  // The unknown keys "attachments" and "x" are skipped without an error, even where the value has
  // an unexpected shape.
  auto minimal = read_feedback_payload(
      Json::parse(R"({"feedbackType":"bug","subject":" s ","message":"m","includeDiagnostics":true,)"
                  R"("attachments":[1],"clientMetadata":{"theme":"dark","devicePixelRatio":2,"x":1}})"));
  ASSERT_TRUE(minimal) << minimal.message();
  // The spaces survive, since reading does not trim.
  EXPECT_EQ(minimal->subject, " s ");
  EXPECT_FALSE(minimal->email);
  ASSERT_TRUE(minimal->client_metadata);
  EXPECT_EQ(minimal->client_metadata->theme, "dark");
  // An integer is accepted where a floating-point number is wanted; the string "2" further down is
  // not.
  EXPECT_EQ(minimal->client_metadata->device_pixel_ratio, 2.0);
  EXPECT_FALSE(minimal->client_metadata->locale);

  auto missing = read_feedback_payload(
      Json::parse(R"({"feedbackType":"bug","subject":"abc","message":"m"})"));
  ASSERT_FALSE(missing);
  // The message has to name the absent key, so the sender can tell which one it was.
  EXPECT_NE(missing.message().find("includeDiagnostics"), std::string::npos);
  EXPECT_FALSE(read_feedback_payload(Json::parse(
      R"({"feedbackType":"bug","subject":1,"message":"m","includeDiagnostics":true})")));
  EXPECT_FALSE(read_feedback_payload(Json::parse(
      R"({"feedbackType":"bug","subject":"s","message":"m","includeDiagnostics":"yes"})")));
  // A wrong type inside the optional clientMetadata object fails the whole read; it is not treated
  // as if the object were absent.
  EXPECT_FALSE(read_feedback_payload(Json::parse(
      R"({"feedbackType":"b","subject":"s","message":"m","includeDiagnostics":true,)"
      R"("clientMetadata":{"devicePixelRatio":"2"}})")));
  // An array is accepted too, with the fields taken by position: the sixth element lands in
  // severity, and null stands for an optional field left out.
  auto positional = read_feedback_payload(
      Json::parse(R"(["bug","abc","m",null,false,"High",null,null])"));
  ASSERT_TRUE(positional) << positional.message();
  EXPECT_EQ(positional->severity, "High");
  // By position nothing may be left off the end: three elements fail, and the message states the
  // eight expected.
  auto short_array = read_feedback_payload(Json::parse(R"(["bug","abc","m"])"));
  ASSERT_FALSE(short_array);
  EXPECT_NE(short_array.message().find("struct FeedbackPayload with 8 elements"),
            std::string::npos);
}

}  // namespace
}  // namespace kestry::net
