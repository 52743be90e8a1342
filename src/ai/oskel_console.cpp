/*
 * Renders Oskel's console text as one string per call, without printing anything itself. The
 * banner is assembled top to bottom from the job, the context report and a few facts supplied by
 * the caller, with small helpers for the rules, the meter, the sections and the hardware block.
 * The wording lives in generation_texts and is passed through fmt::runtime, so a placeholder that
 * does not fit its argument throws while formatting instead of failing to compile. Private text
 * goes through the console's content() before it is inserted.
 */
#include "ai/oskel_console.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ai/generation_texts.h"
#include "ai/reply_pacer.h"
#include "common/json.h"
#include "common/unicode.h"

namespace kestry::ai {
namespace {

namespace texts = generation_texts;
using fmt::runtime;

const std::string kHeavy(80, '=');
const std::string kLight(80, '-');

// No line break is added between the title and the closing rule, so the title text has to bring
// its own.
std::string titled(const std::string& rule, std::string_view title) {
  return rule + "\n" + std::string(title) + rule + "\n";
}

// An explicit "gpu" or "cpu" choice decides the label; any other value counts as automatic, and
// use_gpu then tells which way it was resolved.
std::string_view device_label(const GenerationJob& job) {
  if (job.device == "gpu") return texts::kTargetGpu;
  if (job.device == "cpu") return texts::kTargetCpu;
  return job.use_gpu ? texts::kTargetAutoGpu : texts::kTargetAutoCpu;
}

std::string meter(std::uint64_t tokens, std::uint64_t window) {
  // A window of zero gives a share of zero, which avoids the division.
  const double share = window == 0 ? 0.0 : static_cast<double>(tokens) / window;
  // Only the bar is capped, not the percentage: 3,000 of 8,000 tokens is 37.5 % and 7.5 cells,
  // rounded to 8 of 20, while 9,000 of 8,000 fills all 20 cells and still reads 112.5 %.
  const int full = window == 0 ? 0 : static_cast<int>(std::lround(std::min(share, 1.0) * 20));
  std::string bar;
  for (int i = 0; i < 20; ++i) bar += i < full ? texts::kMeterFull : texts::kMeterEmpty;
  return fmt::format(runtime(texts::kMeter), bar, share * 100, tokens, window);
}

std::string sections(const ContextInspectorReport& report) {
  std::string out;
  for (std::size_t i = 0; i < report.section_reports.size(); ++i) {
    const auto& s = report.section_reports[i];
    out += fmt::format(runtime(texts::kSectionLine), i + 1, s.label, s.item_count, s.char_count,
                       s.token_count);
    for (const auto& detail : s.details) out += fmt::format(runtime(texts::kSectionDetail), detail);
  }
  return out;
}

std::string hardware(const GenerationJob& job) {
  const auto& h = job.hardware;
  std::string out = fmt::format(runtime(texts::kDevice), device_label(job));
  out += fmt::format(runtime(texts::kCpu), h.cpu_brand, h.cpu_physical_cores, h.cpu_logical_cores);
  out += fmt::format(runtime(texts::kSimd), h.simd_support);
  if (h.gpu_device) {
    // A GPU without a reported memory size is described as using shared memory.
    const std::string memory = h.gpu_vram_mb ? fmt::format(runtime(texts::kVram), *h.gpu_vram_mb)
                                             : std::string(texts::kSharedMemory);
    out += fmt::format(runtime(texts::kGpu), *h.gpu_device, memory);
  } else {
    out += texts::kNoGpu;
  }
  // On the GPU a fixed text replaces the profile's memory mode, and likewise the thread count
  // below, since both values describe a CPU run.
  out += fmt::format(runtime(texts::kMemoryMode),
                     job.use_gpu ? std::string(texts::kGpuMemoryMode) : h.memory_optimization_mode);
  out += fmt::format(runtime(texts::kTier), h.performance_tier);
  out += job.use_gpu ? std::string(texts::kGpuDispatch)
                     : fmt::format(runtime(texts::kThreads), h.calibrated_threads);
  const auto delay = piece_delay(job).count();
  // The rate is the inverse of the delay the pacer will use: 24 ms gives about 41.7 pieces per
  // second. A delay of zero would divide by zero, so it is shown as 100.
  out += fmt::format(runtime(texts::kTokenDelay), delay, delay == 0 ? 100.0 : 1000.0 / delay);
  return out;
}

}  // namespace

// Picks the largest unit that gives at least 1, so 1,023 stays in bytes and 1,024 becomes 1 KB;
// the larger units also print the exact byte count.
std::string model_size_text(const std::optional<std::uint64_t>& bytes) {
  if (!bytes) return std::string(texts::kSizeUnknown);
  const std::uint64_t b = *bytes;
  const double d = static_cast<double>(b);
  if (b < 1024) return fmt::format(runtime(texts::kSizeBytes), b);
  if (b < 1024 * 1024) return fmt::format(runtime(texts::kSizeKb), d / 1024, b);
  if (b < 1024ull * 1024 * 1024) return fmt::format(runtime(texts::kSizeMb), d / (1024 * 1024), b);
  return fmt::format(runtime(texts::kSizeGb), d / (1024.0 * 1024 * 1024), b);
}

std::string oskel_banner(const GenerationJob& job, const ContextInspectorReport& report,
                         const OskelBannerFacts& facts, const AiConsole& console) {
  std::string out = "\n" + titled(kHeavy, texts::kBannerTitle);
  out += fmt::format(runtime(texts::kBannerTimestamp), facts.timestamp);
  out += texts::kBannerArchitecture;
  out += fmt::format(runtime(texts::kBannerTarget), device_label(job));
  out += fmt::format(runtime(texts::kBannerWeights), path_to_utf8(job.model_path),
                     model_size_text(facts.model_size));
  out += fmt::format(runtime(texts::kBannerEngine), facts.reused_tokens);
  out += fmt::format(runtime(texts::kBannerAirGap),
                     job.network_prohibited ? texts::kAirGapOn : texts::kAirGapOff);
  out += fmt::format(runtime(texts::kBannerScope), report.scope_label,
                     report.scope_node_id.value_or(std::string(texts::kNoNode)));
  out += fmt::format(runtime(texts::kBannerDoc), report.title);
  out += fmt::format(runtime(texts::kBannerPrompt), console.content(job.prompt));
  out += titled(kLight, texts::kAssemblyTitle) + sections(report);
  out += titled(kLight, texts::kBudgetTitle);
  out +=
      fmt::format(runtime(texts::kRawContext), report.raw_context_bytes, report.raw_context_tokens);
  out += fmt::format(runtime(texts::kBoundedContext), report.context_bytes, report.context_tokens,
                     report.context_token_limit);
  out += fmt::format(runtime(texts::kFormattedPrompt), report.prompt_bytes, report.prompt_tokens);
  out += fmt::format(runtime(texts::kWindow), report.context_window);
  // The meter measures the whole formatted prompt against the window, not just the bounded context
  // listed above it.
  out +=
      fmt::format(runtime(texts::kMeterLine), meter(report.prompt_tokens, report.context_window));
  out += titled(kLight, texts::kHardwareTitle) + hardware(job);
  out += titled(kHeavy, texts::kStreamingStarted) + "\n";
  return out;
}

// Each failed step returns nothing, so ordinary replies, unfinished fences and malformed JSON
// print no notice. Only the first "```json" fence is examined; a tool block after an unrelated
// JSON block is not reported.
std::optional<std::string> tool_block_notice(std::string_view reply, const AiConsole& console) {
  const std::size_t open = reply.find("```json");
  if (open == std::string_view::npos) return std::nullopt;
  // Seven is the length of "```json"; starting the search for the closing fence here keeps it from
  // finding the opening one again.
  const std::size_t body = open + 7;
  const std::size_t close = reply.find("```", body);
  if (close == std::string_view::npos) return std::nullopt;
  const auto value = parse_json(trim_unicode_view(reply.substr(body, close - body)));
  if (!value || !value->is_object()) return std::nullopt;
  const auto tool = value->find("tool");
  // The type is checked before get<std::string>(), which would throw on a number or an object.
  if (tool == value->end() || !tool->is_string()) return std::nullopt;
  std::string out = "\n" + kLight + "\n" + std::string(texts::kToolTitle);
  out += fmt::format(runtime(texts::kToolName), tool->get<std::string>());
  // Parameters are optional: without them the notice names the tool alone.
  if (const auto parameters = value->find("parameters"); parameters != value->end()) {
    out += fmt::format(runtime(texts::kToolParameters), console.content(dump_json(*parameters, 2)));
  }
  out += kLight + "\n\n";
  return out;
}

}  // namespace kestry::ai
