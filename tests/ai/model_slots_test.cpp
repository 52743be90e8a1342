/*
 * Checks the registry that keeps loaded models by persona, and the two things it builds on:
 * reading a model file's header and choosing a runtime. Total memory selects an eviction policy;
 * acquiring a persona then loads or reuses its slot and drops others as that policy allows. The
 * registry tests run on a scripted backend and a clock moved by hand, so idle times are exact and
 * the load list shows whether a slot was reused. The last tests use the GGUF backend on real files
 * and a probe whose answers are all supplied.
 */
#include "ai/model_slots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/gguf_writer.h"
#include "support/temp_dir.h"

namespace kestry::ai {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr uint64_t kGiB = 1ull << 30;
constexpr uint64_t kLowerBound = 12'348'030'976;  // 11.5 GiB
constexpr uint64_t kUpperBound = 22'011'707'392;  // 20.5 GiB

// Records every load and answers with the header values it was given.
class ScriptedBackend final : public ModelBackend {
 public:
  ModelSlot load(std::string_view persona, const fs::path& model_path,
                 const std::optional<std::string>& device, SlotClock::time_point now) override {
    // A missing device is logged as "-". The tests compare these lines literally, so the format is
    // part of their expectations.
    loads.push_back(std::string(persona) + " " + model_path.string() + " " + device.value_or("-"));
    ModelSlot slot;
    slot.persona = std::string(persona);
    slot.model_path = model_path;
    // Both times start at the load, so a fresh slot has been idle for zero seconds.
    slot.loaded_at = slot.last_used_at = now;
    slot.tensor_count = tensors;
    slot.gguf_version = 2;
    return slot;
  }
  std::vector<std::string> loads;
  uint64_t tensors = 7;
};

// A registry with its backend and a clock that tests advance through now. The clock lambda
// captures this, so an object must not be copied or moved. The registry member has to stay
// declared last, because its constructor takes the backend, which must be built before it.
struct Registry {
  explicit Registry(uint64_t ram_bytes)
      : backend(std::make_shared<ScriptedBackend>()),
        registry(backend, memory_eviction_policy(ram_bytes), [this] { return now; }) {}
  Result<ModelSlot*> acquire(const std::string& persona) {
    return acquire_model_slot(registry, persona, "/models/" + persona, "auto");
  }
  // Asks for the personas in a fixed order, so results compare as vectors whatever order the
  // container keeps.
  std::vector<std::string> held() const {
    std::vector<std::string> ids;
    for (const char* id : {"oskel", "toval"})
      if (registry.slots.contains(id)) ids.emplace_back(id);
    return ids;
  }
  std::shared_ptr<ScriptedBackend> backend;
  SlotClock::time_point now{seconds(1'000'000)};
  ModelSlotRegistry registry;
};

// Both bounds belong to the middle policy: exactly 11.5 GiB already gives EvictOskelOnly, exactly
// 20.5 GiB still does, and one more byte gives KeepAll. A total of 0 falls under the strictest
// policy.
TEST(ModelSlots, PolicyByTotalMemoryAtItsBoundaries) {
  const struct {
    uint64_t bytes;
    SlotEvictionPolicy policy;
  } cases[] = {
      {0, SlotEvictionPolicy::EvictAllIdle},
      {8 * kGiB, SlotEvictionPolicy::EvictAllIdle},
      {kLowerBound - 1, SlotEvictionPolicy::EvictAllIdle},
      {kLowerBound, SlotEvictionPolicy::EvictOskelOnly},
      {kLowerBound + 1, SlotEvictionPolicy::EvictOskelOnly},
      {16 * kGiB, SlotEvictionPolicy::EvictOskelOnly},
      {kUpperBound - 1, SlotEvictionPolicy::EvictOskelOnly},
      {kUpperBound, SlotEvictionPolicy::EvictOskelOnly},
      {kUpperBound + 1, SlotEvictionPolicy::KeepAll},
      {32 * kGiB, SlotEvictionPolicy::KeepAll},
  };
  for (const auto& c : cases) EXPECT_EQ(memory_eviction_policy(c.bytes), c.policy) << c.bytes;
}

// The idle limit is inclusive: a slot idle for 599 seconds stays and one idle for 600 goes. The
// slots are put in directly, without a load, and both count as last used at r.now.
TEST(ModelSlots, IdleSlotsGoAsThePolicyAllows) {
  const struct {
    uint64_t ram;
    int idle_seconds;
    std::vector<std::string> removed;
  } cases[] = {
      {8 * kGiB, 599, {}},
      {8 * kGiB, 600, {"oskel", "toval"}},
      {16 * kGiB, 599, {}},
      {16 * kGiB, 600, {"oskel"}},
      {16 * kGiB, 100'000, {"oskel"}},
      {32 * kGiB, 100'000, {}},
      {8 * kGiB, -5, {}},  // used "after" now: idle for no time
  };
  for (const auto& c : cases) {
    Registry r(c.ram);
    for (const char* id : {"oskel", "toval"}) {
      ModelSlot slot;
      slot.persona = id;
      slot.last_used_at = r.now;
      r.registry.slots.emplace(id, slot);
    }
    EXPECT_EQ(evict_idle_model_slots(r.registry, r.now + seconds(c.idle_seconds)), c.removed)
        << c.ram << " " << c.idle_seconds;
  }
}

TEST(ModelSlots, OnEightGigabytesOnePersonaStaysLoaded) {
  Registry r(8 * kGiB);
  // acquire hands out a pointer to the slot. The acquire of "toval" below drops that slot, so this
  // pointer must not be used after it.
  auto oskel = r.acquire("oskel");
  ASSERT_TRUE(oskel);
  (*oskel)->cached_prompt = "cached";
  (*oskel)->reused_tokens = 9;
  // The clock has not moved, so on this policy the other persona is dropped at once, without
  // waiting for the idle limit.
  ASSERT_TRUE(r.acquire("toval"));
  EXPECT_EQ(r.held(), std::vector<std::string>{"toval"});
  auto again = r.acquire("oskel");
  ASSERT_TRUE(again);
  // The slot was loaded anew, so the prompt cache and its count written above are gone with the
  // old one.
  EXPECT_EQ((*again)->cached_prompt, "");
  EXPECT_EQ((*again)->reused_tokens, 0u);
  EXPECT_EQ(r.held(), std::vector<std::string>{"oskel"});
  EXPECT_EQ(r.backend->loads, (std::vector<std::string>{"oskel /models/oskel auto",
                                                        "toval /models/toval auto",
                                                        "oskel /models/oskel auto"}));
}

TEST(ModelSlots, OnSixteenGigabytesOnlyAnIdleOskelGoes) {
  Registry r(16 * kGiB);
  ASSERT_TRUE(r.acquire("oskel"));
  ASSERT_TRUE(r.acquire("toval"));
  r.now += seconds(599);
  ASSERT_TRUE(r.acquire("toval"));  // refreshes Toval only
  EXPECT_EQ(r.held(), (std::vector<std::string>{"oskel", "toval"}));
  // Oskel has now been idle for 599 + 1 = 600 seconds and goes, while Toval was refreshed one
  // second ago.
  r.now += seconds(1);
  ASSERT_TRUE(r.acquire("toval"));
  EXPECT_EQ(r.held(), std::vector<std::string>{"toval"});
  r.now += seconds(100'000);
  ASSERT_TRUE(r.acquire("toval"));
  EXPECT_EQ(r.held(), std::vector<std::string>{"toval"});
  EXPECT_EQ(r.backend->loads.size(), 2u);  // a kept slot is never loaded again
}

// Names are trimmed and lowercased, and one that is still not a known key, including the empty
// one, lands on "oskel"; "gemma3" is not treated as an alias here. Memory is set to 32 GiB so that
// the 1,000-second steps evict nothing, and five acquisitions need two loads.
TEST(ModelSlots, AcquisitionKeysAndRefreshes) {
  Registry r(32 * kGiB);
  const struct {
    const char* persona;
    const char* key;
  } cases[] = {{" TOVAL", "toval"}, {"toval\t", "toval"}, {"", "oskel"},
               {"gemma3", "oskel"}, {"Oskel", "oskel"}};
  for (const auto& c : cases) {
    auto slot = r.acquire(c.persona);
    ASSERT_TRUE(slot) << c.persona;
    EXPECT_EQ((*slot)->persona, c.key) << c.persona;
    EXPECT_EQ((*slot)->last_used_at, r.now);
    r.now += seconds(1000);
  }
  EXPECT_EQ(r.backend->loads.size(), 2u);
  EXPECT_EQ(slot_key(" TOVAL"), "toval");
}

TEST(ModelSlots, NoSlotWithoutABackend) {
  ModelSlotRegistry registry(nullptr, SlotEvictionPolicy::KeepAll);
  auto slot = acquire_model_slot(registry, "TOVAL", "/m", std::nullopt);
  ASSERT_FALSE(slot);
  // The message carries the normalized key, not the "TOVAL" that was passed in.
  EXPECT_EQ(slot.message(), "Failed to acquire model slot for toval");
}

// The real load, on files of every kind: only the header's values reach the slot.
TEST(ModelSlots, TheGgufBackendTakesTheHeaderAndSurvivesBrokenFiles) {
  test::TempDir dir;
  // The smallest complete header: 4 bytes of magic, 4 of version, 8 of tensor count and 8 of pair
  // count, 24 in all. Cut to 23 bytes it must count as broken.
  const std::string header24 =
      "GGUF" + test::gguf_le(3, 4) + test::gguf_le(5, 8) + test::gguf_le(9, 8);
  test::GgufWriter two(2);
  two.pair("general.architecture", test::gguf_string_value("llama"))
      .tensor("a", {4, 2}, 0, 0)
      .tensor("b", {8}, 0, 32)
      .data(32, 64);
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: no file at all
    bool valid;
    uint64_t tensors, pairs;
    // A broken or missing file leaves the version at 3 with both counts at 0, so the version alone
    // does not tell whether a header was read.
    uint32_t version;
  } cases[] = {
      {"missing", std::nullopt, false, 0, 0, 3},
      {"23 bytes", header24.substr(0, 23), false, 0, 0, 3},
      {"24 bytes", header24, true, 5, 9, 3},
      {"not GGUF", "GGUG" + header24.substr(4) + std::string(100, 'x'), false, 0, 0, 3},
      {"version 2 with tensors", two.bytes(), true, 2, 1, 2},
  };
  GgufModelBackend backend(RuntimeProbe{});
  const SlotClock::time_point now{seconds(42)};
  for (const auto& c : cases) {
    const fs::path path = dir.path() / c.name;
    if (c.bytes) test::write_file_text(path, *c.bytes);
    // load returns a plain slot, not a Result, so a bad file shows up as zeros rather than as an
    // error.
    const ModelSlot slot = backend.load("Toval", path, std::nullopt, now);
    EXPECT_EQ(slot.persona, "toval") << c.name;
    EXPECT_EQ(slot.model_file_name, "google_gemma-3-4b-it-Q5_K_M.gguf") << c.name;
    EXPECT_EQ(slot.model_path, path) << c.name;
    EXPECT_EQ(slot.tensor_count, c.tensors) << c.name;
    EXPECT_EQ(slot.metadata_kv_count, c.pairs) << c.name;
    EXPECT_EQ(slot.gguf_version, c.version) << c.name;
    // A file with a bad header reports size 0 even though it has bytes, such as the 124 of the
    // "not GGUF" case.
    EXPECT_EQ(slot.file_size_bytes, c.valid ? c.bytes->size() : 0u) << c.name;
    EXPECT_EQ(slot.loaded_at, now);
    EXPECT_EQ(slot.last_used_at, now);
    EXPECT_EQ(slot.cached_prompt, "");
    EXPECT_EQ(slot.runtime, RuntimeKind::CpuBaseline);
  }
  const fs::path vocab = fs::path(KESTRY_FIXTURES_DIR) / "gguf" / "ggml-vocab-gpt-2.gguf";
  const ModelSlot real = backend.load("oskel", vocab, "cpu", now);
  EXPECT_EQ(real.model_file_name, "gemma-4-12B-it-Q5_K_M.gguf");
  // A vocabulary file holds metadata but no tensors, so a zero tensor count also occurs for a
  // valid header.
  EXPECT_EQ(real.tensor_count, 0u);
  EXPECT_EQ(real.metadata_kv_count, 16u);
  EXPECT_EQ(real.file_size_bytes, 1'766'807u);
}

// The device text is trimmed and lowercased first. "cpu" goes straight to the SIMD choice, even
// with a loader and an SDK variable present. Otherwise the loader or either variable is enough for
// Vulkan, and without them the choice falls to AVX-512, then AVX2, then the baseline; FMA and
// SSE4.2 do not lift it above the baseline.
TEST(ModelSlots, RuntimeProbe) {
  struct Case {
    const char* name;
    std::optional<std::string> device;
    bool loader;
    std::vector<std::string> variables;
    platform::SimdSupport simd;
    RuntimeKind kind;
    // Whether the loader callback must have run; a job pinned to the CPU has to leave it alone.
    bool loader_asked;
  };
  const Case cases[] = {
      {"cpu asks no loader", " CPU ", true, {"VULKAN_SDK"}, {.avx2 = true}, RuntimeKind::CpuAvx2,
       false},
      {"auto with the loader", std::nullopt, true, {}, {}, RuntimeKind::Vulkan, true},
      {"gpu with the icd variable", "gpu", false, {"VK_ICD_FILENAMES"}, {}, RuntimeKind::Vulkan,
       true},
      {"the sdk variable", "auto", false, {"VULKAN_SDK"}, {}, RuntimeKind::Vulkan, true},
      {"avx-512 before avx2", "auto", false, {}, {.avx512f = true, .avx2 = true},
       RuntimeKind::CpuAvx512, true},
      {"baseline", "cpu", false, {}, {.fma = true, .sse42 = true}, RuntimeKind::CpuBaseline,
       false},
  };
  for (const Case& c : cases) {
    bool asked = false;
    RuntimeProbe probe;
    // The lambdas refer to asked and c, which is fine because the probe lives no longer than this
    // pass of the loop.
    probe.vulkan_loader_present = [&] {
      asked = true;
      return c.loader;
    };
    probe.environment = [&](const char* name) -> std::optional<std::string> {
      for (const auto& v : c.variables)
        if (v == name) return "set";
      return std::nullopt;
    };
    probe.simd = c.simd;
    EXPECT_EQ(probe_gpu_runtime(c.device, probe), c.kind) << c.name;
    EXPECT_EQ(asked, c.loader_asked) << c.name;
  }
}

}  // namespace
}  // namespace kestry::ai
