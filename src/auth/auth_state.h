// The vault's in-memory state of the running process: failed password attempts, the lock-out
// deadline, the token of a first unlock step and the session's master key. The shell creates
// one at start, empty, and hands the same instance to every vault command; the front end never
// supplies it. Everything is lost when the process ends.
//
// The session key is bound to the workspace it was unlocked for: after a switch of workspace a
// reader asking for the key of the new one gets none, so an enrolment there cannot wrap the old
// workspace's key.
//
// Lock-out after the fourth consecutive failure: 30 s, then 60, 300, 900 and 3600 s for every
// later one. A password attempt runs whole under `attempt_lock()` (lock-out check, derivation,
// count), so concurrent attempts cannot all pass the check before any is counted.
//
// Thread-safety: each member has its own lock. Order: failures before deadline, session key
// before step token; the process-wide key slot (auth/master_key.h) is never held with either.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "auth/master_key.h"
#include "common/result.h"
#include "platform/clock.h"

namespace kestry::auth {

struct LockoutStatus {
  std::uint32_t failed_attempts = 0;
  std::uint32_t remaining_seconds = 0;
  bool operator==(const LockoutStatus&) const = default;
};

struct FailedAttempt {
  std::uint32_t count = 0;
  std::uint32_t lockout_seconds = 0;  // 0: no lock-out started
  bool operator==(const FailedAttempt&) const = default;
};

class AuthState {
 public:
  // The system clock.
  AuthState();
  // `clock` outlives the state.
  explicit AuthState(platform::Clock& clock);
  AuthState(const AuthState&) = delete;
  AuthState& operator=(const AuthState&) = delete;

  // Fills the process-wide slot and the session key, bound to `workspace`.
  void set_active_master_key(MasterKey key, const std::optional<std::string>& workspace);
  // Empties both key slots and drops the step token; failures and lock-out stay.
  void wipe_master_keys();
  // A copy of the session key when it was unlocked for `workspace`, else none.
  std::optional<MasterKey> get_session_master_key(const std::optional<std::string>& workspace);
  bool is_session_locked();

  // Seconds left of a running lock-out, or none.
  std::optional<std::uint32_t> check_lockout();
  LockoutStatus lockout_status();
  FailedAttempt record_failed_attempt();
  void reset_failed_attempts();

  // 32 random bytes as 64 lower-case hexadecimal digits, valid for 60 seconds.
  Result<std::string> issue_step_token();
  void clear_step_token();
  bool is_step1_ready();
  Status validate_step_token(const std::optional<std::string>& presented);

  // Held for the whole of one password attempt.
  [[nodiscard]] std::unique_lock<std::mutex> attempt_lock() {
    return std::unique_lock<std::mutex>(attempt_mutex_);
  }

 private:
  struct StepToken {
    std::string token;
    std::int64_t expires_at = 0;
  };
  struct SessionKey {
    MasterKey key;
    std::optional<std::string> workspace;
  };

  std::int64_t now();

  platform::Clock& clock_;
  std::mutex attempt_mutex_;
  std::mutex failed_mutex_;
  std::uint32_t failed_attempts_ = 0;
  std::mutex lockout_mutex_;
  std::optional<std::int64_t> lockout_until_;
  std::mutex step_mutex_;
  std::optional<StepToken> step_token_;
  std::mutex session_mutex_;
  std::optional<SessionKey> session_key_;
};

}  // namespace kestry::auth
