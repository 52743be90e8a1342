/*
 * Turns a request into a job for a new thread, or ends it at once with an early outcome event.
 * ai_generate checks the prompt, builds the job, then checks the enabled setting, the model file
 * and the thread start, in that order. The job holds its own copies of what it needs from the
 * configuration and the hardware profile, so later changes to either do not reach it through the
 * job.
 */
#include "ai/generation_command.h"

#include <fmt/format.h>

#include "ai/generation_texts.h"
#include "common/unicode.h"

namespace kestry::ai {
namespace {

namespace texts = generation_texts;
using fmt::runtime;

bool selects_oskel(const std::optional<std::string>& model) {
  // A request without a model counts as "toval". The match is a substring search with case
  // ignored, so "Local-12B" selects Oskel and any name with neither mark falls to Toval.
  const std::string lowered = to_lower_full(model.value_or("toval"));
  return lowered.find("oskel") != std::string::npos || lowered.find("12b") != std::string::npos;
}

std::string device_preference(const AiPayload& payload, const config::AppConfig& config,
                              std::string_view persona) {
  // The request's device wins over the configured one for the persona, and "auto" is used when
  // both are absent.
  if (payload.device) return to_lower_full(*payload.device);
  if (config.model_devices) {
    const auto it = config.model_devices->find(std::string(persona));
    if (it != config.model_devices->end()) return to_lower_full(it->second);
  }
  return "auto";
}

bool is_disabled(const config::AppConfig& config, std::string_view persona) {
  // Only an explicit false disables a persona; a missing map or entry leaves it enabled.
  if (!config.enabled_models) return false;
  const auto it = config.enabled_models->find(std::string(persona));
  return it != config.enabled_models->end() && !it->second;
}

}  // namespace

GenerationJob make_generation_job(AiPayload payload, const config::AppConfig& config,
                                  const HardwareProfile& hardware) {
  const PersonaLimits& limits = selects_oskel(payload.model) ? kOskelLimits : kTovalLimits;
  GenerationJob job;
  job.persona = limits.id;
  job.is_oskel = &limits == &kOskelLimits;
  job.device = device_preference(payload, config, job.persona);
  // "gpu" is taken at its word even without a dedicated GPU, "auto" follows the hardware, and
  // every other value, an unknown one included, means CPU.
  job.use_gpu = job.device == "gpu" || (job.device == "auto" && hardware.is_dedicated_gpu);
  job.network_prohibited = config.network_prohibited.value_or(false);
  job.prompt = payload.prompt.value_or(std::string());
  job.workspace_path = config.workspace_path;
  job.hardware = hardware;
  job.hard_timeout = limits.hard_timeout;
  job.max_pieces = limits.max_pieces;
  // Read on the calling thread, so an abort that arrives before the job's thread has started still
  // stops the job.
  job.abort_epoch = generation_abort_epoch();
  // Must stay after the lines that read the model, device and prompt from the payload, since the
  // move empties it.
  job.payload = std::move(payload);
  return job;
}

void ai_generate(const GenerateEnvironment& env, const config::AppConfig& config,
                 AiPayload payload) {
  // Copied first because the payload is moved into the job, while the later refusals still need
  // the id.
  const auto request_id = payload.request_id;
  if (is_blank(payload.prompt.value_or(std::string()))) {
    emit_early_outcome(env.emit, std::nullopt, request_id);
    return;
  }
  GenerationJob job = make_generation_job(std::move(payload), config, env.hardware());
  const PersonaLimits& limits = job.is_oskel ? kOskelLimits : kTovalLimits;
  if (is_disabled(config, job.persona)) {
    emit_early_outcome(env.emit, fmt::format(runtime(texts::kDisabled), job.persona), request_id);
    return;
  }
  const auto path = env.find_model(job.persona);
  if (!path) {
    emit_early_outcome(
        env.emit,
        fmt::format(runtime(texts::kWeightsMissing), limits.display_name, limits.display_name),
        request_id);
    return;
  }
  job.model_path = *path;
  // Copies the run function, so the thread does not depend on the environment outliving this call.
  auto body = [run = env.run, job = std::move(job)] { run(job); };
  if (auto started = env.start_thread(std::move(body)); !started) {
    emit_early_outcome(env.emit, fmt::format(runtime(texts::kThreadNotStarted), started.message()),
                       request_id);
  }
}

std::string debug_log_time(const Now& now) {
  // The precision of the time point sets the decimals that %S prints: 5.0427 s is cut to 5.042 and
  // shown as "05.042".
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(now.instant);
  return date::format("%Y-%m-%d %H:%M:%S", date::make_zoned(now.zone, ms));
}

std::string debug_log_block(std::string_view time, std::string_view message,
                            const std::optional<Json>& data, const AiConsole& console) {
  // A JSON null is printed like absent data, as the message line alone.
  if (!data || data->is_null()) return fmt::format(runtime(texts::kDebugLine), time, message);
  return fmt::format(runtime(texts::kDebugData), time, message,
                     console.content(dump_json(*data, 2)));
}

}  // namespace kestry::ai
