/*
 * Turns raw hardware facts into a profile and the settings that follow from it.
 * `compute_hardware_profile` picks the adapter to report with `classify_adapter`, then a tier from
 * total memory, core count and video memory; the tier supplies the texts, context sizes and
 * delays, while the thread count is worked out per branch. `hardware_profile` keeps the first
 * result for the whole process, and `to_json` writes a profile out.
 */
#include "ai/hardware_profile.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/unicode.h"

namespace kestry::ai {
namespace {

constexpr uint64_t kMiB = 1048576;

// Case-sensitive, so `text` must already be lower-cased to match the lower-case markers.
bool contains_any(const std::string& text, std::initializer_list<std::string_view> markers) {
  return std::any_of(markers.begin(), markers.end(),
                     [&](std::string_view m) { return text.find(m) != std::string::npos; });
}

struct Tier {
  const char* name;
  const char* memory_mode;
  uint64_t oskel_context;
  uint64_t toval_context;
  // The delays come in the other order than the contexts, toval first; the tables below are filled
  // by position, so 5, 15 in `kUltra` means toval 5 and oskel 15.
  uint64_t toval_delay_ms;
  uint64_t oskel_delay_ms;
};

constexpr Tier kUltra{
    "Ultra High Performance", "Zero-Latency GPU & Unified Memory Offloading", 4096, 2048, 5, 15};
constexpr Tier kHigh{
    "High Performance (Calibrated)", "Dynamic Unified GPU/RAM Vector Cache", 4096, 2048, 7, 18};
constexpr Tier kBalanced{
    "Balanced & Efficient", "Adaptive Working-Set Memory Management", 3072, 1536, 9, 22};
constexpr Tier kPower{"Power Efficient / Low Footprint",
                      "Aggressive Memory Compaction & Minimal Footprint",
                      2048,
                      1024,
                      12,
                      28};

// With only AVX2 and FMA present this gives "AVX2 + FMA".
std::string simd_text(const platform::SimdSupport& simd) {
  std::string text;
  auto add = [&](bool present, std::string_view label) {
    if (!present) return;
    if (!text.empty()) text += " + ";
    text += label;
  };
  add(simd.avx512f, "AVX-512");
  add(simd.avx2, "AVX2");
  add(simd.fma, "FMA");
  add(simd.sse42, "SSE4.2");
  return text.empty() ? "Standard SIMD" : text;
}

}  // namespace

bool classify_adapter(const platform::GraphicsAdapter& adapter) {
  const std::string name = to_lower_full(adapter.name);
  // Must come first: "AMD Radeon(TM) Graphics" also holds the vendor word "radeon" and would count
  // as dedicated with 3500 MiB or more.
  if (contains_any(name, {"intel(r) uhd", "intel(r) hd", "intel(r) iris", "basic display",
                          "microsoft remote", "virtual", "vmware", "citrix", "radeon(tm) graphics",
                          "vega 3", "vega 6", "vega 8", "vega 11"})) {
    return false;
  }
  if (contains_any(name, {"rtx",
                          "geforce rtx",
                          "geforce gtx 16",
                          "geforce gtx 10",
                          "geforce gtx 980",
                          "geforce gtx 970",
                          "titan",
                          "quadro rtx",
                          "tesla",
                          "a100",
                          "a40",
                          "a10",
                          "h100",
                          "l4",
                          "radeon rx",
                          "radeon pro",
                          "radeon vii",
                          "arc(tm)",
                          "arc a",
                          "arc pro"})) {
    return true;
  }
  // Names outside both lists are decided by memory: a "GeForce GTX 960" counts with 4096 MiB but
  // not with 2048.
  if (contains_any(name, {"nvidia", "amd", "geforce", "radeon"})) return adapter.vram_mb >= 3500;
  return false;
}

HardwareProfile compute_hardware_profile(const platform::HardwareFacts& facts) {
  HardwareProfile p;
  p.total_ram_mb = facts.total_ram_bytes / kMiB;
  p.available_ram_mb = facts.available_ram_bytes / kMiB;
  p.cpu_logical_cores = facts.logical_cores;
  // A physical count that is absent or 0 falls back to the logical one.
  p.cpu_physical_cores =
      facts.physical_cores.value_or(0) > 0 ? *facts.physical_cores : facts.logical_cores;
  p.cpu_brand = facts.cpu_brand.value_or("Multi-Core CPU");

  const auto dedicated = std::find_if(facts.adapters.begin(), facts.adapters.end(),
                                      [](const auto& a) { return classify_adapter(a); });
  // The first dedicated adapter wins over any earlier integrated one; without one the first
  // adapter is reported but the device stays "cpu".
  if (dedicated != facts.adapters.end()) {
    p.gpu_device = dedicated->name;
    p.gpu_vram_mb = dedicated->vram_mb;
    p.is_dedicated_gpu = true;
  } else if (!facts.adapters.empty()) {
    p.gpu_device = facts.adapters.front().name;
    p.gpu_vram_mb = facts.adapters.front().vram_mb;
  } else {
    // Both optionals are filled in every branch, which lets the tier test below dereference
    // `gpu_vram_mb`.
    p.gpu_device = "Hardware Accelerated GPU/CPU";
    p.gpu_vram_mb = 2048;
  }
  p.recommended_device = p.is_dedicated_gpu ? "gpu" : "cpu";
  p.simd_support = simd_text(facts.simd);

  // The memory thresholds compare bytes, so a few bytes short of a threshold is below it.
  const uint64_t ram = facts.total_ram_bytes;
  const uint64_t cores = p.cpu_physical_cores;
  const Tier* tier = &kPower;
  // A dedicated card with 8000 MiB reaches the top tier whatever the memory and cores. Otherwise
  // both must fit: 32768 MiB with 6 cores fails here and lands in `kHigh` with 6 threads.
  if ((ram >= 24000 * kMiB && cores >= 8) || (p.is_dedicated_gpu && *p.gpu_vram_mb >= 8000)) {
    tier = &kUltra;
    p.calibrated_threads = std::min<uint64_t>(cores, 8);
  } else if (ram >= 12000 * kMiB && cores >= 4) {
    tier = &kHigh;
    p.calibrated_threads = std::min<uint64_t>(cores, 6);
  } else if (ram >= 8000 * kMiB) {
    tier = &kBalanced;
    p.calibrated_threads = std::clamp<uint64_t>(cores, 2, 4);
  } else {
    // A core count of 0 still gives one thread.
    p.calibrated_threads = cores == 0 ? 1 : std::min<uint64_t>(cores, 2);
  }
  p.performance_tier = tier->name;
  p.memory_optimization_mode = tier->memory_mode;
  p.calibrated_oskel_context = tier->oskel_context;
  p.calibrated_toval_context = tier->toval_context;
  p.token_delay_toval_ms = tier->toval_delay_ms;
  p.token_delay_oskel_ms = tier->oskel_delay_ms;
  return p;
}

HardwareProfile hardware_profile(platform::HardwareProbe& probe) {
  static std::once_flag once;
  static HardwareProfile profile;
  // Later calls ignore their `probe`. If reading throws, the flag stays unset and the next call
  // tries again.
  std::call_once(once, [&] { profile = compute_hardware_profile(probe.read()); });
  return profile;
}

// A new field of the profile is written out only once it gets a line here.
Json to_json(const HardwareProfile& p) {
  Json out = Json::object();
  out["cpuBrand"] = p.cpu_brand;
  out["cpuLogicalCores"] = p.cpu_logical_cores;
  out["cpuPhysicalCores"] = p.cpu_physical_cores;
  out["totalRamMb"] = p.total_ram_mb;
  out["availableRamMb"] = p.available_ram_mb;
  out["gpuDevice"] = json_or_null(p.gpu_device);
  out["gpuVramMb"] = json_or_null(p.gpu_vram_mb);
  out["isDedicatedGpu"] = p.is_dedicated_gpu;
  out["recommendedDevice"] = p.recommended_device;
  out["simdSupport"] = p.simd_support;
  out["performanceTier"] = p.performance_tier;
  out["calibratedThreads"] = p.calibrated_threads;
  out["calibratedOskelContext"] = p.calibrated_oskel_context;
  out["calibratedTovalContext"] = p.calibrated_toval_context;
  out["memoryOptimizationMode"] = p.memory_optimization_mode;
  out["tokenDelayTovalMs"] = p.token_delay_toval_ms;
  out["tokenDelayOskelMs"] = p.token_delay_oskel_ms;
  return out;
}

}  // namespace kestry::ai
