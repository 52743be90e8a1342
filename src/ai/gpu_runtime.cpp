/*
 * Chooses the runtime by asking questions only through the members of a `RuntimeProbe`:
 * `system_runtime_probe` binds them to the machine, and `probe_gpu_runtime` takes the first answer
 * that fits, Vulkan before vector instructions.
 */
#include "ai/gpu_runtime.h"

#include <cstdlib>

#include "common/unicode.h"
#include "platform/shared_library_search.h"

namespace kestry::ai {

RuntimeProbe system_runtime_probe(const platform::SimdSupport& simd) {
  RuntimeProbe probe;
  probe.vulkan_loader_present = [] { return platform::library_on_loader_path("libvulkan.so.1"); };
  probe.environment = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
  };
  probe.simd = simd;
  return probe;
}

RuntimeKind probe_gpu_runtime(const std::optional<std::string>& device, const RuntimeProbe& probe) {
  const std::string preference = device ? to_lower_full(trim_unicode_view(*device)) : "auto";
  if (preference != "cpu") {
    // An unset function counts as a no; calling an empty `std::function` would throw.
    if (probe.vulkan_loader_present && probe.vulkan_loader_present()) return RuntimeKind::Vulkan;
    if (probe.environment) {
      // Only presence counts, not what the variable holds.
      if (probe.environment("VK_ICD_FILENAMES")) return RuntimeKind::Vulkan;
      if (probe.environment("VULKAN_SDK")) return RuntimeKind::Vulkan;
    }
  }
  if (probe.simd.avx512f) return RuntimeKind::CpuAvx512;
  if (probe.simd.avx2) return RuntimeKind::CpuAvx2;
  return RuntimeKind::CpuBaseline;
}

}  // namespace kestry::ai
