// Hardware facts that a script sets; until then the machine's own (so a host run reports the
// real memory and processors unless told otherwise).
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <mutex>
#include <optional>

#include "platform/hardware.h"
#include "platform/linux/sysfs_hardware.h"

namespace kestry::platform::fake {

class ScriptedHardware final : public HardwareProbe {
 public:
  HardwareFacts read() override {
    {
      std::lock_guard lock(mutex_);
      if (scripted_) return *scripted_;
    }
    return SysfsHardware().read();
  }
  void set(HardwareFacts facts) {
    std::lock_guard lock(mutex_);
    scripted_ = std::move(facts);
  }

 private:
  std::mutex mutex_;
  std::optional<HardwareFacts> scripted_;
};

}  // namespace kestry::platform::fake
