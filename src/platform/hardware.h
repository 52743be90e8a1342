// What the machine is made of, as the assistant's hardware profile needs it: memory, processor
// counts and brand, the graphics adapters that are real hardware, and four vector instruction
// sets. Every figure that cannot be read is absent or empty; reading never fails.
//
// Thread-safety: `read` may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestry::platform {

struct GraphicsAdapter {
  std::string name;      // trimmed, never empty
  uint64_t vram_mb = 0;  // dedicated video memory, 0 when the driver does not say
};

struct SimdSupport {
  bool avx512f = false;
  bool avx2 = false;
  bool fma = false;
  bool sse42 = false;
};

struct HardwareFacts {
  uint64_t total_ram_bytes = 0;  // 0 when the memory status cannot be read
  uint64_t available_ram_bytes = 0;
  uint64_t logical_cores = 0;
  std::optional<uint64_t> physical_cores;  // absent when the topology cannot be read
  std::optional<std::string> cpu_brand;    // the first processor's, absent when none is listed
  std::vector<GraphicsAdapter> adapters;   // hardware adapters only, in enumeration order
  SimdSupport simd;
};

class HardwareProbe {
 public:
  virtual ~HardwareProbe() = default;
  virtual HardwareFacts read() = 0;
};

}  // namespace kestry::platform
