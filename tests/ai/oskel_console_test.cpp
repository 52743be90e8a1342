// Oskel's console: the session banner written from its lines with a fixed time, hardware and
// report; the size texts; the tool notice; and a whole run of each persona in virtual time,
// its console captured with and without the debug switch.
#include "ai/oskel_console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ai/generation_run.h"
#include "common/json.h"

namespace kestry::ai {
namespace {

using namespace std::chrono;

// The zone is named outright, so the banner reads 2025-03-03 12:00:00 whatever time zone the test
// machine uses.
const Now kNow{Instant(date::sys_days(date::year(2025) / 3 / 3) + hours(12)),
               date::locate_zone("Etc/UTC")};
const std::string kHeavy(80, '=');
const std::string kLight(80, '-');

// A job with a value for the hardware facts the banner prints. Tests take a copy and change the
// fields they are about, so a change here shifts the golden text as well.
GenerationJob gpu_job() {
  GenerationJob job;
  job.persona = "oskel";
  job.is_oskel = true;
  job.device = "auto";
  job.use_gpu = true;
  job.network_prohibited = true;
  job.prompt = "hello there";
  job.model_path = "/m/o.gguf";
  job.hardware.cpu_brand = "Test CPU";
  job.hardware.cpu_physical_cores = 4;
  job.hardware.cpu_logical_cores = 8;
  job.hardware.simd_support = "AVX2";
  job.hardware.gpu_device = "RTX";
  job.hardware.gpu_vram_mb = 8192;
  job.hardware.memory_optimization_mode = "Balanced";
  job.hardware.performance_tier = "High";
  job.hardware.calibrated_threads = 6;
  // Printed as it stands in the CPU banner, where 1000 / 28 gives 35.7 tok/s. The GPU banner shows
  // 9 ms instead, and 1000 / 9 gives 111.1.
  job.hardware.token_delay_oskel_ms = 28;
  // The real limits are needed because the run test below sends this same job through a whole
  // generation.
  job.hard_timeout = kOskelLimits.hard_timeout;
  job.max_pieces = kOskelLimits.max_pieces;
  return job;
}

ContextInspectorReport report() {
  ContextInspectorReport r;
  r.scope_label = "Lab";
  r.title = "Plan";
  ContextSectionReport section;
  section.label = "Workspace";
  section.details = {"detail a"};
  section.item_count = 3;
  section.char_count = 120;
  section.token_count = 32;
  r.section_reports = {section};
  r.raw_context_bytes = 200;
  r.raw_context_tokens = 53;
  r.context_bytes = 150;
  r.context_tokens = 40;
  r.context_token_limit = 3000;
  r.prompt_bytes = 15000;
  // Exactly half of the 8,192-token window, so the meter must show 50.0% and fill 10 of its 20
  // cells.
  r.prompt_tokens = 4096;
  r.context_window = 8192;
  return r;
}

TEST(OskelConsole, BannerGolden) {
  std::ostringstream sink;
  const AiConsole shown(sink, true);
  const AiConsole withheld(sink, false);
  // 1,536 bytes is 1.5 × 1,024, hence "1.50 KB" in the banner; the 12 appears as the reused
  // tokens.
  const OskelBannerFacts facts{banner_timestamp(kNow), 1536, 12};
  // The expected text is split in two around the prompt line, the one line that depends on the
  // debug switch. Scope, title and section details appear in both forms.
  const std::string head =
      "\n" + kHeavy + "\n🔮 [OSKEL 12B LOCAL CO-PILOT] INFERENCE SESSION INITIALIZED\n" + kHeavy +
      "\nTimestamp:           2025-03-03 12:00:00\n"
      "Model Architecture:  Gemma 4 12B IT (12.2B Parameters, Quantized Q5_K_M)\n"
      "Compute Target:      Auto (GPU Accelerated)\n"
      "Model Weights File:  /m/o.gguf [1.50 KB (1536 bytes)]\n"
      "Inference Engine:    High-Throughput Native Vector/GGUF Local Pipeline (KV Prefix Reuse: "
      "~12 tok)\n"
      "Air-Gap Mode:        ACTIVE (100% On-Device, Network Prohibited)\n"
      "Operating Scope:     \"Lab\" (Node ID: None)\n"
      "Active Open Doc:     \"Plan\"\n";
  const std::string tail =
      kLight + "\n📊 LOCAL CONTEXT ASSEMBLY & CTE KNOWLEDGE INJECTION\n" + kLight +
      "\n[1] Workspace                         3 items |   120 chars | ~  32 tokens\n"
      "    detail a\n" +
      kLight + "\n📈 CONTEXT WINDOW & TOKEN BUDGET\n" + kLight +
      "\nRaw Context Assembled:       200 chars  (~  53 tokens)\n"
      "Bounded Context Injected:    150 chars  (~  40 tokens) [Allocated Budget: 3000 tokens]\n"
      "Total Formatted Prompt:    15000 chars  (~4096 tokens)\n"
      "Max Calibrated Window:      8192 tokens\n"
      "Context Window Meter:      [██████████░░░░░░░░░░] 50.0% (4096 / 8192 tokens)\n" +
      kLight + "\n⚡ HARDWARE PROFILE & ACCELERATION CALIBRATION\n" + kLight +
      "\nSelected Compute Device:   Auto (GPU Accelerated)\n"
      "CPU Brand & Cores:         Test CPU (4 Physical / 8 Logical)\n"
      "SIMD Vector Acceleration:  AVX2\n"
      "GPU Device & Memory:       RTX (8192 MB VRAM)\n"
      "Inference Memory Mode:     Direct GPU VRAM & Tensor Pipeline Offload\n"
      "Performance Tier:          High\n"
      "Compute Dispatch:          GPU Asynchronous Tensor Core Pipeline\n"
      "Calibrated Token Delay:    9 ms/token (~111.1 tok/s target)\n" +
      kHeavy + "\n🚀 [OSKEL 12B] STREAMING INFERENCE STARTED...\n" + kHeavy + "\n\n";
  EXPECT_EQ(oskel_banner(gpu_job(), report(), facts, shown),
            head + "User Prompt:         \"hello there\"\n" + tail);
  // With the switch off the prompt is replaced by its length: "hello there" is 11 bytes.
  EXPECT_EQ(oskel_banner(gpu_job(), report(), facts, withheld),
            head + "User Prompt:         \"<11 bytes>\"\n" + tail);
}

TEST(OskelConsole, CpuHardwareLines) {
  std::ostringstream sink;
  const AiConsole console(sink, false);
  auto job = gpu_job();
  job.device = "cpu";
  job.use_gpu = false;
  job.network_prohibited = false;
  // Without a GPU device the banner prints its "GPU Acceleration" line in place of the device and
  // its memory.
  job.hardware.gpu_device.reset();
  auto r = report();
  r.scope_node_id = "n1";
  // A window of zero must give an empty meter and 0.0%, not a division by zero.
  r.context_window = 0;
  const std::string banner = oskel_banner(job, r, {"t", std::nullopt, 0}, console);
  // Searches for single lines instead of comparing the whole banner, so this test covers just what
  // differs from the GPU case.
  for (const std::string line :
       {"Compute Target:      CPU Processing\n", "[Unknown size]\n",
        "Air-Gap Mode:        Local-First Operation\n", "(Node ID: n1)\n",
        "Context Window Meter:      [░░░░░░░░░░░░░░░░░░░░] 0.0% (4096 / 0 tokens)\n",
        "GPU Acceleration:          CPU SIMD Vectorized Cache\n",
        "Inference Memory Mode:     Balanced\n", "Active Thread Allocation:  6 worker threads\n",
        "Calibrated Token Delay:    28 ms/token (~35.7 tok/s target)\n"}) {
    EXPECT_NE(banner.find(line), std::string::npos) << line;
  }
}

// Units change at powers of 1,024 and carry two decimals beside the exact count: 8,149,190,400 /
// 1,073,741,824 is about 7.59. Below 1,024 the plain count stands alone.
TEST(OskelConsole, SizeTexts) {
  const struct {
    std::optional<std::uint64_t> bytes;
    const char* text;
  } cases[] = {
      {1023, "1023 bytes"},
      {1024, "1.00 KB (1024 bytes)"},
      {1048576, "1.00 MB (1048576 bytes)"},
      {8149190400ull, "7.59 GB (8149190400 bytes)"},
      {std::nullopt, "Unknown size"},
  };
  for (const auto& c : cases) EXPECT_EQ(model_size_text(c.bytes), c.text);
}

TEST(OskelConsole, ToolNotice) {
  std::ostringstream sink;
  const AiConsole shown(sink, true);
  const AiConsole withheld(sink, false);
  const std::string reply =
      "Intro\n\n```json\n{\n  \"tool\": \"read_page\",\n  \"parameters\": {\n    \"page_id\": "
      "\"Plan\"\n  }\n}\n```";
  const std::string rule =
      "\n" + kLight + "\n🛠️ [OSKEL AGENTIC TOOL DETECTED]\nTool Name:   read_page\n";
  // The parameters are written out anew rather than cut from the reply: there "page_id" is
  // indented by four spaces, here by two.
  EXPECT_EQ(tool_block_notice(reply, shown),
            rule + "Parameters:\n{\n  \"page_id\": \"Plan\"\n}\n" + kLight + "\n\n");
  // The count is that of the indented text, line breaks included, which is 23 bytes; written
  // compactly the same object would be 18.
  EXPECT_EQ(tool_block_notice(reply, withheld),
            rule + "Parameters:\n<23 bytes>\n" + kLight + "\n\n");
  // None of these is a tool call: no block, a tool name that is not a string, a block never
  // closed, broken JSON, and JSON that is not an object. Each must give no notice and throw
  // nothing.
  for (const char* other : {"no block", "```json\n{\"tool\": 1}\n```", "```json\n{\"tool\": \"x\"",
                            "```json\nnot json\n```", "```json\n[1]\n```"}) {
    EXPECT_FALSE(tool_block_notice(other, shown)) << other;
  }
  // Without parameters the whole "Parameters:" part is left out, not printed empty.
  EXPECT_EQ(tool_block_notice("```json\n{\"tool\": \"x\"}\n```", shown),
            "\n" + kLight + "\n🛠️ [OSKEL AGENTIC TOOL DETECTED]\nTool Name:   x\n" + kLight +
                "\n\n");
}

// A whole run in virtual time, its events recorded and its console captured.
struct RunResult {
  std::vector<Json> events;
  std::string console;
};

// Runs one generation to its end and returns what it emitted and printed. The callbacks refer to
// locals of this function, so this works only while run_ai_generation emits nothing after it has
// returned.
RunResult run(const GenerationJob& job, bool debug) {
  RunResult out;
  std::ostringstream captured;
  AiConsole console(captured, debug);
  // Both clock lambdas share this counter. A sleep just adds to it, so a run takes no real waiting
  // and its reported duration is exact.
  auto virtual_now = std::make_shared<milliseconds>(0);
  GenerationEnvironment env;
  env.emit = [&](std::string_view event, const Json& payload) {
    out.events.push_back(Json{{"event", std::string(event)}, {"payload", payload}});
  };
  env.console = &console;
  env.clock = {[virtual_now] { return PacerInstant(*virtual_now); },
               [virtual_now](milliseconds d) { *virtual_now += d; }};
  env.now = [] { return kNow; };
  // A default configuration, so settings saved on the machine or by other tests have no effect on
  // the run.
  env.config = [] { return std::make_shared<const config::AppConfig>(); };
  run_ai_generation(env, job);
  out.console = captured.str();
  return out;
}

// The switch may change the console but not the stream, so both passes expect the same closing
// event and reply ending.
TEST(GenerationRun, OskelRunWithAndWithoutTheDebugSwitch) {
  auto job = gpu_job();
  job.prompt = "create a task for Budget review";
  for (bool debug : {false, true}) {
    const RunResult r = run(job, debug);
    ASSERT_GE(r.events.size(), 3u);
    // The job asks for "auto"; the event names the device the run settled on, which follows
    // use_gpu.
    EXPECT_EQ(r.events.back(), (Json{{"event", "ai-stream-done"},
                                     {"payload", {{"done", true}, {"device", "gpu"}}}}));
    std::string text;
    // The reply arrives in pieces, so it is joined before it is compared; events without a token
    // are skipped.
    for (const auto& e : r.events) {
      if (e["payload"].contains("token")) text += e["payload"]["token"].get<std::string>();
    }
    EXPECT_TRUE(
        text.ends_with("\"title\": \"Budget review\",\n    \"priority\": \"medium\",\n    "
                       "\"page_id\": null\n  }\n}\n```"));
    EXPECT_TRUE(r.console.starts_with("\n" + kHeavy + "\n🔮 [OSKEL 12B LOCAL CO-PILOT]"));
    // No file exists at the job's path, so the run cannot find a size, unlike the banner test that
    // passes one in.
    EXPECT_NE(r.console.find("Model Weights File:  /m/o.gguf [Unknown size]\n"), std::string::npos);
    const std::string prompt_line =
        debug ? "User Prompt:         \"create a task for Budget review\"\n"
              : "User Prompt:         \"<31 bytes>\"\n";
    EXPECT_NE(r.console.find(prompt_line), std::string::npos) << r.console;
    EXPECT_NE(r.console.find("Tool Name:   create_task\n"), std::string::npos);
    // The title could reach the console through the prompt line and through the tool notice's
    // parameters. With the switch off it must appear in neither, so the whole output is searched.
    EXPECT_EQ(r.console.find("Budget review") != std::string::npos, debug);
    EXPECT_NE(r.console.find("GENERATION COMPLETED"), std::string::npos);
  }
}

TEST(GenerationRun, TovalRun) {
  GenerationJob job;
  job.persona = "toval";
  job.device = "cpu";
  job.prompt = "make this a bullet list";
  job.payload.prompt = job.prompt;
  job.payload.selected_text = "The first long sentence. The second long one";
  job.payload.regeneration_count = 1;
  job.hard_timeout = kTovalLimits.hard_timeout;
  job.max_pieces = kTovalLimits.max_pieces;
  job.abort_epoch = generation_abort_epoch();
  const RunResult r = run(job, false);
  std::string text;
  for (const auto& e : r.events) {
    if (e["payload"].contains("token")) text += e["payload"]["token"].get<std::string>();
  }
  // Each sentence of the selection becomes one item, and the second gains the full stop it lacked
  // in the selection.
  EXPECT_EQ(text, "- [ ] The first long sentence.\n- [ ] The second long one.");
  // This persona prints two plain lines and no banner. The prompt is still withheld as its length,
  // 23 bytes.
  EXPECT_EQ(r.console,
            "[Kestry AI Engine] Starting generation for '<23 bytes>' (Model: toval, Device: CPU, "
            "Air-Gap: false, KV Prefix Hit: ~0 tok)\n[Kestry AI Engine] Finished stream in " +
                std::to_string(270 + 13 * 24) + "ms\n");
}

}  // namespace
}  // namespace kestry::ai
