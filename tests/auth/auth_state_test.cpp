/*
 * Drives AuthState on a hand-moved clock, so that lockout deadlines and token expiry are met to
 * the second without waiting. Failures go in through record_failed_attempt and are read back
 * through check_lockout and lockout_status; step tokens go through issue, validate, expire and
 * clear. The session-key test covers state that lies partly outside the object:
 * set_active_master_key also fills the slot read by the free function get_active_master_key, and
 * wipe_master_keys has to empty both.
 */
#include "auth/auth_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/manual_clock.h"

namespace kestry::auth {
namespace {

// The result is dereferenced unchecked, which holds because 32 bytes is the accepted key length.
// The fill byte lets a test tell two keys apart by bytes()[0].
MasterKey key_of(std::uint8_t fill) {
  return *master_key_from_bytes(std::vector<std::uint8_t>(32, fill));
}

TEST(Lockout, GrowsFromTheFourthFailureAndEndsAtItsDeadline) {
  kestry::test::ManualClock clock;
  AuthState auth(clock);
  struct Step {
    std::uint32_t count;
    std::uint32_t lockout;
  };
  const std::vector<Step> table = {{1, 0},   {2, 0},   {3, 0},    {4, 30},  {5, 60},
                                   {6, 300}, {7, 900}, {8, 3600}, {9, 3600}};
  // One AuthState runs through the whole table, so the count carries on: a lockout that has run
  // out does not reset it.
  for (const Step& step : table) {
    EXPECT_EQ(auth.record_failed_attempt(), (FailedAttempt{step.count, step.lockout}));
    if (step.lockout == 0) {
      EXPECT_FALSE(auth.check_lockout()) << step.count;
      continue;
    }
    EXPECT_EQ(auth.check_lockout(), step.lockout) << step.count;
    // Stops one second short of the deadline: after the fourth failure 29 of 30 seconds pass and 1
    // remains. The next second ends the lockout, so the deadline itself is already unlocked.
    clock.advance(step.lockout - 1);
    EXPECT_EQ(auth.lockout_status(), (LockoutStatus{step.count, 1}));
    clock.advance(1);
    EXPECT_FALSE(auth.check_lockout()) << step.count;
    EXPECT_EQ(auth.lockout_status(), (LockoutStatus{step.count, 0}));
  }
}

TEST(Lockout, ResetEndsARunningLockout) {
  kestry::test::ManualClock clock;
  AuthState auth(clock);
  for (int i = 0; i < 5; ++i) (void)auth.record_failed_attempt();
  ASSERT_TRUE(auth.check_lockout());
  auth.reset_failed_attempts();
  EXPECT_FALSE(auth.check_lockout());
  EXPECT_EQ(auth.lockout_status(), (LockoutStatus{0, 0}));
}

TEST(StepToken, ValidatesUntilItExpires) {
  kestry::test::ManualClock clock;
  AuthState auth(clock);
  const std::string required = "Step 1 (Master Password) verification required first";
  const std::string expired = "Step 1 verification expired. Please re-enter your master password.";
  const std::string invalid = "Invalid Step 1 verification token";
  // Success becomes an empty string, so a pass and the three refusals can be compared in the same
  // way.
  const auto answer = [&](const std::optional<std::string>& t) {
    const Status s = auth.validate_step_token(t);
    return s ? std::string() : s.message();
  };
  EXPECT_EQ(answer("x"), required);
  EXPECT_EQ(answer(std::nullopt), required);
  EXPECT_FALSE(auth.is_step1_ready());

  // Issuing again replaces the earlier token, so first is answered as invalid below while token
  // still passes.
  const std::string first = *auth.issue_step_token();
  const std::string token = *auth.issue_step_token();
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(answer(token), "");
  EXPECT_EQ(answer(token), "") << "validation does not consume the token";
  EXPECT_EQ(answer(first), invalid);
  EXPECT_EQ(answer(std::nullopt), invalid);
  // The token lives 60 seconds: ready at 59, expired at exactly 60.
  clock.advance(59);
  EXPECT_TRUE(auth.is_step1_ready());
  clock.advance(1);
  EXPECT_FALSE(auth.is_step1_ready());
  EXPECT_EQ(answer(token), expired);
  // An expired token is still remembered, which is why the answer was "expired"; only after
  // clearing does it turn into "required first".
  auth.clear_step_token();
  EXPECT_EQ(answer(token), required);
}

TEST(SessionKey, FillsBothSlotsAndIsBoundToItsWorkspace) {
  AuthState auth;
  (void)auth.issue_step_token();
  (void)auth.record_failed_attempt();
  EXPECT_TRUE(auth.is_session_locked());
  auth.set_active_master_key(key_of(1), "/ws/a");
  auth.set_active_master_key(key_of(2), "/ws/a");
  ASSERT_TRUE(get_active_master_key());
  EXPECT_EQ(get_active_master_key()->bytes()[0], 2);
  ASSERT_TRUE(auth.get_session_master_key("/ws/a"));
  EXPECT_EQ(auth.get_session_master_key("/ws/a")->bytes()[0], 2);
  // The session lookup needs the matching workspace path. Another path or none gets nothing,
  // although a key is held.
  EXPECT_FALSE(auth.get_session_master_key("/ws/b"));
  EXPECT_FALSE(auth.get_session_master_key(std::nullopt));

  auth.wipe_master_keys();
  EXPECT_FALSE(get_active_master_key());
  EXPECT_TRUE(auth.is_session_locked());
  EXPECT_FALSE(auth.is_step1_ready());
  // Wiping drops the keys and the step token but keeps the failure count; otherwise locking the
  // vault would be a way to restart the lockout ladder.
  EXPECT_EQ(auth.lockout_status().failed_attempts, 1u);
}

}  // namespace
}  // namespace kestry::auth
