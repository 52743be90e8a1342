/*
 * Takes a job through one of two branches, each of which builds a prompt, tries prefix reuse,
 * prints its opening output and produces the complete reply. Both meet in pace_reply, which
 * receives the finished text, so composing is over before streaming begins. The start instant
 * passed along is taken first and therefore covers the preparation too.
 */
#include "ai/generation_run.h"

#include <fmt/format.h>

#include <filesystem>
#include <mutex>

#include "ai/context_inspector.h"
#include "ai/edit_engine.h"
#include "ai/generation_texts.h"
#include "ai/intent_engine.h"
#include "ai/oskel_console.h"
#include "ai/prompt_prefix.h"
#include "ai/toval_prompt.h"
#include "config/config_store.h"

namespace kestry::ai {
namespace {

std::uint64_t reuse_prefix(ModelSlotRegistry* registry, const GenerationJob& job,
                           const std::string& prompt) {
  // Reuse is optional: no registry or no slot gives 0 and the run carries on.
  if (registry == nullptr) return 0;
  // Held until the return, because the slot is used after it has been acquired from the shared
  // registry.
  std::lock_guard lock(registry->mutex);
  auto slot = acquire_model_slot(*registry, job.persona, job.model_path, job.device);
  if (!slot) return 0;
  const auto prefix = split_stable_prefix(prompt).first;
  return reuse_prompt_prefix(**slot, prefix, prompt, registry->now());
}

std::optional<std::uint64_t> file_size_of(const std::filesystem::path& path) {
  // The error_code overload turns a missing or unreadable file into an empty result instead of an
  // exception that would end the run.
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}

}  // namespace

std::string banner_timestamp(const Now& now) {
  // Dropping the fraction makes %S print whole seconds: 5.9 s shows as "05".
  const auto seconds = std::chrono::floor<std::chrono::seconds>(now.instant);
  return date::format("%Y-%m-%d %H:%M:%S", date::make_zoned(now.zone, seconds));
}

void run_ai_generation(const GenerationEnvironment& env, const GenerationJob& job) {
  AiConsole& console = *env.console;
  const PacerInstant start = env.clock.now();
  // Read once, so the context, the banner and the composed reply agree on the date even if
  // midnight passes during the run.
  const Now now = env.now();
  std::string reply;
  // Filled in the Oskel branch only; Toval passes the default value on.
  PromptSize prompt_size;
  if (job.is_oskel) {
    const auto report = build_context_inspector_report(job.workspace_path, job.payload,
                                                       job.hardware.calibrated_oskel_context, now);
    OskelBannerFacts facts;
    facts.reused_tokens = reuse_prefix(env.registry, job, report.prompt_text);
    facts.timestamp = banner_timestamp(now);
    facts.model_size = file_size_of(job.model_path);
    console.write(oskel_banner(job, report, facts, console));
    prompt_size = {report.prompt_tokens, report.prompt_bytes};
    reply = compose_assistant_reply(job.prompt, job.workspace_path, job, now);
    if (auto notice = tool_block_notice(reply, console)) console.write(*notice);
  } else {
    // One snapshot supplies both the style profile and the workspace path, so the two belong
    // together.
    const auto config = env.config ? env.config() : config::app_config_snapshot();
    const std::string ring =
        build_ring_context(job.payload, config->user_style_profile, config->workspace_path, now);
    const std::string prompt = format_toval_prompt(job.payload, ring);
    const auto reused = reuse_prefix(env.registry, job, prompt);
    // The user's prompt goes through console.content, which decides whether the text itself may be
    // shown.
    console.write(fmt::format(fmt::runtime(generation_texts::kTovalStart),
                              console.content(job.prompt), job.persona, job.use_gpu ? "GPU" : "CPU",
                              job.network_prohibited, reused));
    reply = clean_toval_reply(transform_selection(job.prompt, job));
  }
  pace_reply({env.emit, console, env.clock}, job, reply, start, prompt_size);
}

}  // namespace kestry::ai
