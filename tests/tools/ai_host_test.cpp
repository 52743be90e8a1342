// The assistant's model and hardware commands through the headless host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/host_script.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;
using test::run_host;

// Runs scripts of JSON commands through the headless host and checks the assistant's model and
// hardware answers. For the real machine the expected values are worked out here from
// /proc/meminfo and sysconf; where fixed results are needed, a scripted machine takes its place.
// Model files and settings are laid down in a temporary data folder before the host starts, and
// their fate is read back from the disk and through the host's own commands. The initialisation
// test runs two hosts in turn over one folder, so the second shows what the first one stored.
uint64_t mem_total_mb() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  uint64_t kib = 0;
  while (in >> key) {
    if (key == "MemTotal:") {
      in >> kib;
      break;
    }
  }
  return kib * 1024 / 1048576;
}

// The keys come in the order the object is walked, so comparing with a list catches a moved key as
// well as a missing or added one.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(AiHost, HardwareProfileOfThisMachine) {
  const auto run = run_host(R"({"cmd":"get_hardware_profile"})"
                            "\n");
  ASSERT_EQ(run.lines.size(), 1u) << run.errors;
  const Json& profile = run.lines[0]["value"];
  EXPECT_EQ(keys_of(profile),
            (std::vector<std::string>{
                "cpuBrand", "cpuLogicalCores", "cpuPhysicalCores", "totalRamMb", "availableRamMb",
                "gpuDevice", "gpuVramMb", "isDedicatedGpu", "recommendedDevice", "simdSupport",
                "performanceTier", "calibratedThreads", "calibratedOskelContext",
                "calibratedTovalContext", "memoryOptimizationMode", "tokenDelayTovalMs",
                "tokenDelayOskelMs"}));
  // Whole division rounds down, and the host must do the same: 16318412 KiB is 15935 MiB, not
  // 15936.
  EXPECT_EQ(profile["totalRamMb"], mem_total_mb());
  // Counts the processors now online, not those configured.
  EXPECT_EQ(profile["cpuLogicalCores"], static_cast<uint64_t>(::sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_LE(profile["cpuPhysicalCores"].get<uint64_t>(),
            profile["cpuLogicalCores"].get<uint64_t>());
}

TEST(AiHost, ScriptedMachine) {
  const auto run = run_host(
      R"({"fake":{"hardware":{"totalRamBytes":25165824000,"physicalCores":8,"logicalCores":16,)"
      R"("adapters":[{"name":"Intel(R) UHD Graphics 630"},{"name":"NVIDIA GeForce RTX 3060","vramMb":12288}],)"
      R"("simd":["AVX2","SSE4.2"]}}})"
      "\n"
      R"({"cmd":"get_hardware_profile"})"
      "\n");
  // The line that sets up the scripted machine is answered too, so the profile is the second line.
  ASSERT_EQ(run.lines.size(), 2u) << run.errors;
  const Json& profile = run.lines[1]["value"];
  // The chosen adapter is listed second, behind one without a memory size, so simply taking the
  // first would fail.
  EXPECT_EQ(profile["gpuDevice"], "NVIDIA GeForce RTX 3060");
  EXPECT_EQ(profile["gpuVramMb"], 12288);
  EXPECT_EQ(profile["recommendedDevice"], "gpu");
  EXPECT_EQ(profile["performanceTier"], "Ultra High Performance");
  EXPECT_EQ(profile["simdSupport"], "AVX2 + SSE4.2");
  // The script names no processor, so the general name is expected.
  EXPECT_EQ(profile["cpuBrand"], "Multi-Core CPU");
}

TEST(AiHost, StatusAndDeleteOfAModelFile) {
  test::TempDir dir("kestry-ai-host");
  const auto data = dir.path() / "data";
  const auto models = data / "kestry" / "models";
  const auto toval = models / "google_gemma-3-4b-it-Q5_K_M.gguf";
  fs::create_directories(models);
  // Only four bytes are written before the file is stretched to the size the test later expects in
  // the status.
  std::ofstream(toval, std::ios::binary) << "GGUF";
  fs::resize_file(toval, 2829562272);
  // An unfinished download beside the model, which deleting the model must remove as well.
  std::ofstream(models / "google_gemma-3-4b-it-Q5_K_M.gguf.part", std::ios::binary) << "GGUF..";
  // Both models have a checksum, so the test can tell removing Toval's entry from emptying the
  // whole table.
  std::ofstream(data / "kestry" / "kestry-config.json")
      << R"({"modelChecksums": {"toval": "ab", "oskel": "cd"}, "initializedModels": {"toval": true}})";

  // One host takes all five commands in turn, so the status is read on both sides of the delete
  // and line i answers command i. The settings come last to show what the delete left in them.
  const auto run = run_host(R"({"cmd":"get_ai_status"})"
                            "\n"
                            R"({"cmd":"delete_model_file","args":{"modelId":"nope"}})"
                            "\n"
                            R"({"cmd":"delete_model_file","args":{"modelId":"toval"}})"
                            "\n"
                            R"({"cmd":"get_ai_status"})"
                            "\n"
                            R"({"cmd":"get_settings"})"
                            "\n",
                            data);
  ASSERT_EQ(run.lines.size(), 5u) << run.errors;
  const Json& before = run.lines[0]["value"];
  EXPECT_EQ(keys_of(before),
            (std::vector<std::string>{"oskelAvailable", "oskelPath", "oskelSizeBytes",
                                      "tovalAvailable", "tovalPath", "tovalSizeBytes",
                                      "networkProhibited", "hardwareProfile", "isDedicatedGpu",
                                      "recommendedDevice", "modelDevices"}));
  EXPECT_EQ(before["tovalPath"], toval.string());
  EXPECT_EQ(before["tovalSizeBytes"], 2829562272u);
  // A model without a file has a null path, not an empty one.
  EXPECT_EQ(before["oskelPath"], nullptr);
  // An unknown id is refused, and the commands after it still run.
  EXPECT_EQ(run.lines[1], (Json{{"ok", false}, {"error", "Invalid model identifier"}}));
  EXPECT_EQ(run.lines[2], (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(run.lines[3]["value"]["tovalAvailable"], false);
  EXPECT_FALSE(fs::exists(toval));
  EXPECT_FALSE(fs::exists(models / "google_gemma-3-4b-it-Q5_K_M.gguf.part"));
  const Json& settings = run.lines[4]["value"];
  EXPECT_EQ(settings["modelChecksums"], (Json{{"oskel", "cd"}}));
  // The emptied table stays as an object instead of its key vanishing.
  EXPECT_EQ(settings["initializedModels"], Json::object());
}

// The committed vocabulary-only GGUF file stands in for Toval's model, its size configured.
TEST(AiHost, InitialisationWithTheCommittedModelFile) {
  test::TempDir dir("kestry-ai-host");
  const auto data = dir.path() / "data";
  const auto models = data / "kestry" / "models";
  fs::create_directories(models);
  fs::copy_file(fs::path(KESTRY_FIXTURES_DIR) / "gguf" / "ggml-vocab-gpt-2.gguf",
                models / "google_gemma-3-4b-it-Q5_K_M.gguf");
  std::ofstream(data / "kestry" / "model-sources.json")
      << R"({"models": {"toval": {"sizeBytes": 1766807}}})";

  test::HostScript init;
  init.cmd("initialize_new_workspace", {{"workspacePath", (dir.path() / "ws").string()}});
  // The number returned here is used to find this command's answer once the script has run.
  const int started = init.cmd("initialize_ai_model_context", {{"modelId", "toval"}});
  init.run(data);
  EXPECT_EQ(init.value(started), nullptr);
  std::vector<Json> progress;
  // Answers have no event key, so the default of an empty string lets them fall through the
  // filter.
  for (const Json& line : init.result().lines)
    if (line.value("event", "") == "ai-init-progress") progress.push_back(line["payload"]);
  // Has to stop on a mismatch, as the loop below reads four entries by index.
  ASSERT_EQ(progress.size(), 4u) << init.result().errors;
  const int percents[] = {18, 52, 84, 100};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(progress[i]["progressPct"], percents[i]);
    EXPECT_EQ(progress[i]["id"], "ai-init-toval");
    // Only the fourth event, at 100 percent, may say it is done.
    EXPECT_EQ(progress[i]["done"], i == 3);
  }
  EXPECT_EQ(progress[3]["phaseText"], "Toval initialized \u2014 local workspace context ready");

  // A new host on the same data folder knows only what the first one saved there.
  test::HostScript after;
  const int settings = after.cmd("get_settings");
  const int again = after.cmd("initialize_ai_model_context", {{"modelId", "toval"}});
  after.run(data);
  const Json value = after.value(settings);
  EXPECT_EQ(value["initializedModels"], (Json{{"toval", true}}));
  // Only the opening with its page count is fixed; the rest of the profile is left open.
  EXPECT_TRUE(value["userStyleProfile"].get<std::string>().starts_with(
      "User style profile (1 pages sampled): "))
      << value["userStyleProfile"];
  EXPECT_EQ(after.value(again), nullptr);  // initialised already: no second run
  // A null answer alone would not show that the work was skipped; the absence of events does.
  for (const Json& line : after.result().lines) EXPECT_FALSE(line.contains("event")) << line;
}

}  // namespace
}  // namespace kestry
