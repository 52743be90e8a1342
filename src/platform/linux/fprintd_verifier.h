// Biometrics through fprintd (net.reactivated.Fprint on the system bus, `DBUS_SYSTEM_BUS_ADDRESS`
// honoured): available when the daemon answers, has a default reader and the user has an
// enrolled finger; a verification claims the reader, verifies any enrolled finger and releases
// it again.
//
// The availability is probed once, on a thread of its own started by the constructor, so that
// no caller waits on a bus that is slow or absent; until the probe has answered it is false.
// Each verification opens a connection of its own and waits on a main context of its own.
//
// Thread-safety: every member may be called from any thread; `verify` blocks until the user has
// touched the reader (or its limit, two minutes by default, has passed), so it belongs on the
// blocking pool.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/biometrics.h"

namespace kestry::platform::linux {

class FprintdVerifier final : public Biometrics {
 public:
  // `verify_limit`: how long a verification waits for the reader's answer.
  explicit FprintdVerifier(std::chrono::milliseconds verify_limit = std::chrono::minutes(2));
  bool available() override;
  Result<bool> verify(const std::string& reason) override;

  // Waits for the probe of the constructor to end and answers it (tests).
  bool wait_for_probe();

 private:
  enum Probe : int { running, present, absent };
  std::chrono::milliseconds verify_limit_;
  // Shared with the probe thread, which may outlive the verifier.
  std::shared_ptr<std::atomic<int>> probe_;
};

}  // namespace kestry::platform::linux
