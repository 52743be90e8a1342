/*
 * Pins three parts of the release manifest code with literal inputs: reading the JSON, comparing
 * dotted version numbers and rewriting an RFC 3339 time for display. The calls share no state, and
 * their results test as false on refused input, so a test asserts success before it reads the
 * value.
 */
#include "net/update/release_manifest.h"

#include <gtest/gtest.h>

namespace kestry::net {
namespace {

TEST(ReleaseManifest, ReadsOurFormat) {
  // The unknown key extra is accepted and an empty notes text is kept.
  auto manifest = parse_release_manifest(
      R"({"version":"0.3.9","notes":"","pub_date":"2026-03-01T09:05:00Z","extra":1,)"
      R"("platforms":{"linux-x86_64":{"url":"https://x/p.tar","size":12,"sha256":"ab","signature":"cd"}}})");
  ASSERT_TRUE(manifest) << manifest.message();
  EXPECT_EQ(manifest->version, "0.3.9");
  EXPECT_EQ(manifest->notes, "");
  EXPECT_EQ(manifest->platforms.at("linux-x86_64").size, 12u);
  // Without platforms the text is refused, and so is a negative size.
  EXPECT_FALSE(parse_release_manifest(R"({"version":"0.3.9"})"));
  EXPECT_FALSE(parse_release_manifest(
      R"({"version":"1","platforms":{"linux-x86_64":{"url":"u","size":-1,"sha256":"","signature":""}}})"));
}

TEST(ReleaseManifest, NewerIsStrictlyGreater) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  } cases[] = {{"0.3.9", "0.3.8", true},  {"0.3.8", "0.3.8", false}, {"0.3.7", "0.3.8", false},
               {"0.10.0", "0.9.9", true}, {"1", "0.9", true},        {"0.3.8.0", "0.3.8", false},
               {"0.3.8.1", "0.3.8", true}};
  for (const auto& c : cases) {
    auto newer = is_newer_version(c.candidate, c.current);
    ASSERT_TRUE(newer) << c.candidate;
    EXPECT_EQ(*newer, c.newer) << c.candidate << " over " << c.current;
  }
  for (const char* bad : {"", "1..2", "v1", "1.2-beta", "1.2."}) {
    EXPECT_FALSE(is_newer_version(bad, "0.3.8")) << bad;
  }
}

TEST(ReleaseManifest, ReleaseDateText) {
  // The offset gains seconds, the hour loses its leading zero, and a fraction drops trailing zeros
  // down to one digit: .250000 becomes .25, and no fraction becomes .0.
  struct Case {
    const char* rfc3339;
    const char* shown;
  } cases[] = {
      {"2025-03-01T09:05:00Z", "2025-03-01 9:05:00.0 +00:00:00"},
      {"2025-03-01T09:05:00+00:00", "2025-03-01 9:05:00.0 +00:00:00"},
      {"2025-12-31T23:59:59-05:30", "2025-12-31 23:59:59.0 -05:30:00"},
      {"2025-03-01T00:00:07.5+02:00", "2025-03-01 0:00:07.5 +02:00:00"},
      {"2025-03-01T10:00:00.0Z", "2025-03-01 10:00:00.0 +00:00:00"},
      {"2025-03-01T10:00:00.250000Z", "2025-03-01 10:00:00.25 +00:00:00"},
  };
  for (const auto& c : cases) {
    auto shown = format_release_date(c.rfc3339);
    ASSERT_TRUE(shown) << c.rfc3339 << ": " << shown.message();
    EXPECT_EQ(*shown, c.shown);
  }
  for (const char* bad : {"2025-03-01", "2025-03-01T09:05:00", "2025-03-01T09:05:00.Z",
                          "2025-03-01T09:05:00+0500", "yesterday"}) {
    EXPECT_FALSE(format_release_date(bad)) << bad;
  }
}

}  // namespace
}  // namespace kestry::net
