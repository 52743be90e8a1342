/*
 * Keeps the failure count, lock-out deadline, step token and session key, each behind its own
 * mutex. A failed attempt raises the count, and the count picks the length of the next lock-out; a
 * reset clears both. Deadlines and token expiries are stored as absolute seconds from the injected
 * clock and compared with it on each query, so no timer is needed to end them.
 */
#include "auth/auth_state.h"

#include <chrono>
#include <iterator>
#include <utility>

#include "auth/hex_text.h"
#include "common/unicode.h"

namespace kestry::auth {
namespace {

constexpr std::int64_t kStepTokenSeconds = 60;

// Indexed by the count after the failure; from the eighth on, an hour.
constexpr std::uint32_t kLockoutSeconds[] = {0, 0, 0, 0, 30, 60, 300, 900};

// The table has 8 entries: a count of 7 reads the last one, 900, and a count of 8 is past the end
// and gives 3600.
std::uint32_t lockout_seconds_after(std::uint32_t failures) {
  return failures < std::size(kLockoutSeconds) ? kLockoutSeconds[failures] : 3600;
}

// A blank or absent path is the device's own (application data) vault.
std::string workspace_key(const std::optional<std::string>& workspace) {
  return workspace ? std::string(trim_unicode_view(*workspace)) : std::string();
}

// Lives from first use to the end of the process, because an AuthState holds only a reference to
// its clock.
platform::SystemClock& system_clock() {
  static platform::SystemClock clock;
  return clock;
}

}  // namespace

AuthState::AuthState() : AuthState(system_clock()) {}
AuthState::AuthState(platform::Clock& clock) : clock_(clock) {}

std::int64_t AuthState::now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
  // A clock set before the epoch reads as 0, so times are never negative.
  return seconds < 0 ? 0 : seconds;
}

void AuthState::set_active_master_key(MasterKey key, const std::optional<std::string>& workspace) {
  // Has to come before `key` is moved into the session slot below. It also runs before the session
  // mutex is taken, which keeps the two slots' locks apart.
  fill_active_master_key(key);
  std::lock_guard lock(session_mutex_);
  session_key_.reset();
  session_key_.emplace(SessionKey{std::move(key), workspace_key(workspace)});
}

void AuthState::wipe_master_keys() {
  empty_active_master_key();
  std::lock_guard session(session_mutex_);
  session_key_.reset();
  std::lock_guard step(step_mutex_);
  step_token_.reset();
}

std::optional<MasterKey> AuthState::get_session_master_key(
    const std::optional<std::string>& workspace) {
  std::lock_guard lock(session_mutex_);
  // Both sides are trimmed text, so an absent path matches a blank one, but "/a" and "/a/" count
  // as different workspaces.
  if (!session_key_ || session_key_->workspace != workspace_key(workspace)) return std::nullopt;
  return session_key_->key.copy();
}

bool AuthState::is_session_locked() {
  std::lock_guard lock(session_mutex_);
  // Tells whether there is a key at all, whichever workspace it was unlocked for.
  return !session_key_.has_value();
}

std::optional<std::uint32_t> AuthState::check_lockout() {
  const std::int64_t t = now();
  std::lock_guard lock(lockout_mutex_);
  // The deadline itself is already free: with a deadline of 130, second 129 answers 1 and second
  // 130 answers none.
  if (lockout_until_ && t < *lockout_until_) {
    return static_cast<std::uint32_t>(*lockout_until_ - t);
  }
  return std::nullopt;
}

LockoutStatus AuthState::lockout_status() {
  LockoutStatus status;
  {
    std::lock_guard lock(failed_mutex_);
    status.failed_attempts = failed_attempts_;
  }
  const std::int64_t t = now();
  std::lock_guard lock(lockout_mutex_);
  if (lockout_until_ && *lockout_until_ > t) {
    status.remaining_seconds = static_cast<std::uint32_t>(*lockout_until_ - t);
  }
  return status;
}

FailedAttempt AuthState::record_failed_attempt() {
  // This lock stays held while the deadline is set, so concurrent failures cannot pair one's count
  // with another's deadline. A fifth failure at second 1000 gives 60 seconds and a deadline of
  // 1060.
  std::lock_guard count(failed_mutex_);
  ++failed_attempts_;  // wraps, as an unsigned count does
  const FailedAttempt attempt{failed_attempts_, lockout_seconds_after(failed_attempts_)};
  std::lock_guard deadline(lockout_mutex_);
  if (attempt.lockout_seconds == 0) {
    lockout_until_.reset();
  } else {
    lockout_until_ = now() + attempt.lockout_seconds;
  }
  return attempt;
}

void AuthState::reset_failed_attempts() {
  std::lock_guard count(failed_mutex_);
  failed_attempts_ = 0;
  std::lock_guard deadline(lockout_mutex_);
  lockout_until_.reset();
}

Result<std::string> AuthState::issue_step_token() {
  auto bytes = random_bytes(32);
  // When no random bytes can be had, an earlier token stays as it was.
  if (!bytes) return bytes.error();
  std::string token = to_hex(bytes->span());
  const std::int64_t expires_at = now() + kStepTokenSeconds;
  std::lock_guard lock(step_mutex_);
  // Replaces any earlier token, so only the latest one issued can validate.
  step_token_ = StepToken{token, expires_at};
  return token;
}

void AuthState::clear_step_token() {
  std::lock_guard lock(step_mutex_);
  step_token_.reset();
}

bool AuthState::is_step1_ready() {
  const std::int64_t t = now();
  std::lock_guard lock(step_mutex_);
  return step_token_ && step_token_->expires_at > t;
}

Status AuthState::validate_step_token(const std::optional<std::string>& presented) {
  const std::int64_t t = now();
  std::lock_guard lock(step_mutex_);
  if (!step_token_) return fail("Step 1 (Master Password) verification required first");
  // Tested before the comparison, so an expired token gets this message whatever was presented.
  if (t >= step_token_->expires_at) {
    return fail("Step 1 verification expired. Please re-enter your master password.");
  }
  const auto as_bytes = [](const std::string& s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  // The comparison takes constant time so that its duration does not tell how much of a guess was
  // right. An absent token gets the same answer as a wrong one.
  if (!presented || !constant_time_equal(as_bytes(*presented), as_bytes(step_token_->token))) {
    return fail("Invalid Step 1 verification token");
  }
  return {};
}

}  // namespace kestry::auth
