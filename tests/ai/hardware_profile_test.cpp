/*
 * Feeds made-up machine facts to the profile computation and checks the tier, thread count, device
 * and labels that come out. Most tables sit on a threshold and just beside it, so a changed limit
 * or a swapped comparison shows up. The last test goes through the probe-reading entry point,
 * whose result is kept between calls.
 */
#include "ai/hardware_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::ai {
namespace {

constexpr uint64_t kMiB = 1048576;

platform::HardwareFacts machine(uint64_t ram_bytes, uint64_t cores,
                                std::vector<platform::GraphicsAdapter> adapters = {}) {
  platform::HardwareFacts facts;
  facts.total_ram_bytes = ram_bytes;
  // Half the memory counts as available and each core has two threads, so code that takes the
  // wrong one of two related figures gets a different number.
  facts.available_ram_bytes = ram_bytes / 2;
  facts.logical_cores = cores * 2;
  facts.physical_cores = cores;
  facts.adapters = std::move(adapters);
  return facts;
}

TEST(AdapterClassification, NamesAndVideoMemory) {
  struct Case {
    std::string name;
    uint64_t vram_mb;
    bool dedicated;
  };
  // Names that carry a marker are settled whatever their memory: the RTX 4070 is dedicated at 0
  // MB, the Matrox is not at 16384. The FirePro has no such marker, so its memory decides, and
  // 3500 MB is the least that counts as dedicated.
  const std::vector<Case> cases = {
      {"NVIDIA GeForce RTX 4070", 0, true},
      {"Virtual RTX Adapter", 16384, false},  // integrated and virtual markers come first
      {"AMD Radeon(TM) Graphics", 8192, false},
      {"AMD Radeon RX 7600", 0, true},
      {"AMD FirePro W5100", 4096, true},
      {"AMD FirePro W5100", 3500, true},
      {"AMD FirePro W5100", 3499, false},
      {"AMD FirePro W5100", 2048, false},
      {"Intel(R) UHD Graphics 770", 0, false},
      {"INTEL(R) IRIS(R) XE GRAPHICS", 0, false},
      {"Matrox G200eR2", 16384, false},
      {"NVIDIA Tesla T4", 0, true},
      {"Intel Arc A770", 0, true},
      {"NVIDIA GEFORCE GTX 1080", 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_adapter({c.name, c.vram_mb}), c.dedicated) << c.name << " " << c.vram_mb;
  }
}

TEST(HardwareProfile, TiersOneByteUnderEachThreshold) {
  struct Case {
    uint64_t ram_bytes;
    uint64_t cores;
    std::string tier;
    uint64_t threads;
  };
  // A tier needs both its memory and its cores: 24000 MiB with 6 cores falls to the next one, as
  // does one byte less with 8. Threads follow the cores within limits set by the tier. In these
  // rows the top tier stops at 8, the next at 6, the balanced one stays between 2 and 4, and the
  // lowest between 1 and 2.
  const std::vector<Case> cases = {
      {24000 * kMiB, 8, "Ultra High Performance", 8},
      {24000 * kMiB - 1, 8, "High Performance (Calibrated)", 6},
      {24000 * kMiB, 6, "High Performance (Calibrated)", 6},
      {64000 * kMiB, 16, "Ultra High Performance", 8},
      {12000 * kMiB, 4, "High Performance (Calibrated)", 4},
      {12000 * kMiB - 1, 4, "Balanced & Efficient", 4},
      {12000 * kMiB, 3, "Balanced & Efficient", 3},
      {8000 * kMiB, 1, "Balanced & Efficient", 2},
      {8000 * kMiB, 12, "Balanced & Efficient", 4},
      {8000 * kMiB - 1, 8, "Power Efficient / Low Footprint", 2},
      {4000 * kMiB, 1, "Power Efficient / Low Footprint", 1},
      {0, 0, "Power Efficient / Low Footprint", 1},  // nothing readable
  };
  for (const auto& c : cases) {
    auto facts = machine(c.ram_bytes, c.cores);
    if (c.cores == 0) facts.logical_cores = 0;
    const auto profile = compute_hardware_profile(facts);
    EXPECT_EQ(profile.performance_tier, c.tier) << c.ram_bytes << " " << c.cores;
    EXPECT_EQ(profile.calibrated_threads, c.threads) << c.ram_bytes << " " << c.cores;
  }
}

TEST(HardwareProfile, DedicatedVideoMemoryMakesUltra) {
  // Without the second adapter, 16384 MiB and 4 cores would give the High tier; 8000 MB of
  // dedicated memory lifts it. The threads still stop at the 4 cores.
  const auto ultra = compute_hardware_profile(
      machine(16384 * kMiB, 4, {{"Intel(R) UHD Graphics", 0}, {"Radeon Pro W6800", 8000}}));
  EXPECT_EQ(ultra.performance_tier, "Ultra High Performance");
  EXPECT_EQ(ultra.calibrated_threads, 4u);
  EXPECT_EQ(ultra.gpu_device, "Radeon Pro W6800");  // the dedicated one, though listed second
  EXPECT_EQ(ultra.recommended_device, "gpu");
  EXPECT_EQ(ultra.calibrated_oskel_context, 4096u);
  EXPECT_EQ(ultra.calibrated_toval_context, 2048u);
  EXPECT_EQ(ultra.token_delay_toval_ms, 5u);
  EXPECT_EQ(ultra.token_delay_oskel_ms, 15u);
  // One megabyte less of video memory, with the same machine, leaves the tier to memory and cores.
  const auto high =
      compute_hardware_profile(machine(16384 * kMiB, 4, {{"Radeon Pro W6800", 7999}}));
  EXPECT_EQ(high.performance_tier, "High Performance (Calibrated)");
  // Video memory counts only for a dedicated adapter.
  const auto integrated = compute_hardware_profile(machine(4096 * kMiB, 4, {{"Vega 8", 16000}}));
  EXPECT_EQ(integrated.performance_tier, "Power Efficient / Low Footprint");
  EXPECT_EQ(integrated.gpu_device, "Vega 8");
  EXPECT_FALSE(integrated.is_dedicated_gpu);
  EXPECT_EQ(integrated.recommended_device, "cpu");
}

TEST(HardwareProfile, SimdLabelsInOrder) {
  struct Case {
    platform::SimdSupport simd;
    std::string text;
  };
  // The flags are filled by position: the first gives AVX-512 and the last SSE4.2. Reordering the
  // struct's fields would therefore change what these rows mean.
  const std::vector<Case> cases = {
      {{false, false, false, false}, "Standard SIMD"},
      {{true, true, true, true}, "AVX-512 + AVX2 + FMA + SSE4.2"},
      {{false, true, true, true}, "AVX2 + FMA + SSE4.2"},
      {{true, false, false, true}, "AVX-512 + SSE4.2"},
  };
  for (const auto& c : cases) {
    auto facts = machine(0, 1);
    facts.simd = c.simd;
    EXPECT_EQ(compute_hardware_profile(facts).simd_support, c.text);
  }
}

TEST(HardwareProfile, FallbacksAndRecordOrder) {
  platform::HardwareFacts facts;
  facts.logical_cores = 6;
  // One byte short of 2048 MiB: the division to megabytes drops the rest and gives 2047 instead of
  // rounding up.
  facts.total_ram_bytes = 2047 * kMiB + kMiB - 1;
  const auto profile = compute_hardware_profile(facts);
  EXPECT_EQ(profile.cpu_physical_cores, 6u);  // no topology: the logical count
  EXPECT_EQ(profile.cpu_brand, "Multi-Core CPU");
  EXPECT_EQ(profile.total_ram_mb, 2047u);
  EXPECT_EQ(profile.gpu_device, "Hardware Accelerated GPU/CPU");
  EXPECT_EQ(profile.gpu_vram_mb, 2048u);
  std::vector<std::string> keys;
  // Named so that the object outlives the loop that walks its items. The keys are compared in
  // sequence, and the expected order is not alphabetical, so the record has to keep the order of
  // insertion.
  const Json record = to_json(profile);
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "cpuBrand", "cpuLogicalCores", "cpuPhysicalCores", "totalRamMb",
                      "availableRamMb", "gpuDevice", "gpuVramMb", "isDedicatedGpu",
                      "recommendedDevice", "simdSupport", "performanceTier", "calibratedThreads",
                      "calibratedOskelContext", "calibratedTovalContext", "memoryOptimizationMode",
                      "tokenDelayTovalMs", "tokenDelayOskelMs"}));
}

class CountingProbe final : public platform::HardwareProbe {
 public:
  platform::HardwareFacts read() override {
    ++reads;
    platform::HardwareFacts facts;
    // Each read reports a different amount, 1 MiB and then 2, so a second computation would show
    // in the value as well as in the count.
    facts.available_ram_bytes = static_cast<uint64_t>(reads) * kMiB;
    return facts;
  }
  int reads = 0;
};

TEST(HardwareProfile, ComputedOncePerProcess) {
  CountingProbe probe;
  // This must be the first use of hardware_profile in the process: with a result already kept from
  // elsewhere, this probe would not be read.
  EXPECT_EQ(hardware_profile(probe).available_ram_mb, 1u);
  EXPECT_EQ(hardware_profile(probe).available_ram_mb, 1u);
  EXPECT_EQ(probe.reads, 1);
}

}  // namespace
}  // namespace kestry::ai
