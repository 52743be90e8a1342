/*
 * Feeds JSON text to the static reader of each payload type and checks that it reads or fails,
 * with exact error texts for the setup payload, then checks the text written for a step result.
 * Reading goes through json_reader().parse, writing through to_json and then dump_json. The tests
 * share no state.
 */
#include "auth/vault_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::auth {
namespace {

TEST(SetupVaultPayload, ReadsLenientlyAsToKeysAndStrictlyAsToTypes) {
  struct Case {
    std::string text;
    std::string error;  // empty: read
  };
  // A required member must be present, appear once and have the right type, while key order and
  // unknown keys do not matter and null suits an optional member. -1 is an integer that u32 cannot
  // hold, so it is an invalid value; 1.5 is no integer, so it is an invalid type.
  const std::vector<Case> cases = {
      {R"({"authMode":"single","authTypes":["password"]})", ""},
      {R"({"authTypes":[],"authMode":"x","masterPassword":null,"lockOnLaunch":null,"other":1})",
       ""},
      {R"({"authMode":"single"})", "missing field `authTypes`"},
      {R"({"authTypes":["password"]})", "missing field `authMode`"},
      {R"({"authMode":"a","authMode":"b","authTypes":[]})", "duplicate field `authMode`"},
      {R"({"authMode":1,"authTypes":[]})", "invalid type: integer `1`, expected a string"},
      {R"({"authMode":"a","authTypes":[],"autoLockMinutes":-1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"authMode":"a","authTypes":[],"autoLockMinutes":1.5})",
       "invalid type: floating point `1.5`, expected u32"},
  };
  for (const Case& c : cases) {
    const auto read = SetupVaultPayload::json_reader().parse(c.text);
    EXPECT_EQ(read ? "" : read.message(), c.error) << c.text;
  }
  const auto absent =
      SetupVaultPayload::json_reader().parse(R"({"authMode":"single","authTypes":["password"]})");
  // These conditions test presence, not value: a stored false would also trip this check.
  EXPECT_FALSE(absent->lock_on_launch || absent->auto_lock_minutes || absent->master_password);
  const auto kept = SetupVaultPayload::json_reader().parse(
      R"({"authMode":"single","authTypes":[],"lockOnLaunch":false,"autoLockMinutes":3})");
  // An empty optional does not compare equal to false, so an explicit false is told apart from a
  // missing member.
  EXPECT_EQ(kept->lock_on_launch, false);
  EXPECT_EQ(kept->auto_lock_minutes, 3u);
}

TEST(UpdateSecuritySettingsPayload, EveryMemberIsOptional) {
  const auto empty = UpdateSecuritySettingsPayload::json_reader().parse("{}");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->auth_mode || empty->auth_types || empty->lock_on_launch ||
               empty->auto_lock_minutes);
  // Optional members are still type-checked: a lone string is not taken as a list of one.
  EXPECT_FALSE(UpdateSecuritySettingsPayload::json_reader().parse(R"({"authTypes":"password"})"));
}

TEST(StepVerificationResult, WritesCompactly) {
  EXPECT_EQ(dump_json(to_json(StepVerificationResult{true, "ab"})),
            R"({"success":true,"stepToken":"ab"})");
  // A missing token is written as null, so the key stays in the output.
  EXPECT_EQ(dump_json(to_json(StepVerificationResult{})), R"({"success":false,"stepToken":null})");
}

}  // namespace
}  // namespace kestry::auth
