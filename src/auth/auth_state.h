// The vault's in-memory state of the running process: failed password attempts, the lock-out
// deadline, the token of a first unlock step and the session's master key. The shell creates
// one at start, empty, and hands the same instance to every vault command; the front end never
// supplies it. The vault owns its members and the operations on them.
//
// Thread-safety: each member is guarded by its own lock, as the vault's operations take them.
#pragma once

namespace kestry::auth {

class AuthState {
 public:
  AuthState() = default;
  AuthState(const AuthState&) = delete;
  AuthState& operator=(const AuthState&) = delete;
};

}  // namespace kestry::auth
