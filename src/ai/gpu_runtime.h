// Which compute runtime a model slot would run on: Vulkan when the machine offers its loader,
// else the best vector instruction set of the processor. Nothing is loaded and no device is
// opened: the Vulkan loader comes with WebKitGTK even on machines without a GPU, so the answer
// names no device and is kept in the slot only.
//
// Thread-safety: `probe_gpu_runtime` is pure over its inputs; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/hardware.h"

namespace kestry::ai {

enum class RuntimeKind : uint8_t {
  Vulkan = 0,
  CpuAvx512 = 1,
  CpuAvx2 = 2,
  CpuBaseline = 3,
};

// What the probe looks at, so tests can stand in for the machine.
struct RuntimeProbe {
  // True when "libvulkan.so.1" is on the loader's path.
  std::function<bool()> vulkan_loader_present;
  // An environment variable's value when it is set to valid UTF-8.
  std::function<std::optional<std::string>(const char* name)> environment;
  platform::SimdSupport simd;
};

// The machine's own: the loader's path, the process environment and `simd`.
RuntimeProbe system_runtime_probe(const platform::SimdSupport& simd);

// `device` trimmed and lower-cased ("auto" when absent): anything but "cpu" takes Vulkan when
// the loader is there or "VK_ICD_FILENAMES" or "VULKAN_SDK" is set; otherwise AVX-512
// Foundation, AVX2, or the baseline.
RuntimeKind probe_gpu_runtime(const std::optional<std::string>& device, const RuntimeProbe& probe);

}  // namespace kestry::ai
