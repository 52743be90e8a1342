// Biometric verification of the user (fingerprint, face). On Linux it is unavailable unless a
// platform implementation says otherwise; tests script it.
//
// Thread-safety: both calls may be made from any thread; `verify` blocks until the user has
// answered, so it belongs on the blocking pool.
#pragma once

#include <string>

#include "common/result.h"

namespace kestry::platform {

class Biometrics {
 public:
  virtual ~Biometrics() = default;
  virtual bool available() = 0;
  // Asks the user to verify with `reason` shown; true when they did.
  virtual Result<bool> verify(const std::string& reason) = 0;
};

// The answer on a machine without a biometric service: never available, never verified.
class NoBiometrics final : public Biometrics {
 public:
  bool available() override { return false; }
  Result<bool> verify(const std::string&) override { return false; }
};

}  // namespace kestry::platform
