// The entry of the reply road: `ai_generate` picks the persona and the device, refuses early
// (empty prompt, disabled persona, missing weights) or hands a job to a thread of its own and
// returns at once; `ai_abort` stops every running job; `ai_debug_log` prints the front end's
// diagnostic block.
//
// Thread-safety: the commands run on the main thread and never wait for a reply.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ai/ai_console.h"
#include "ai/generation_job.h"
#include "ai/local_time.h"
#include "ai/reply_events.h"
#include "common/json.h"
#include "common/result.h"
#include "config/app_config.h"

namespace kestry::ai {

struct GenerateEnvironment {
  EventSink emit;
  std::function<HardwareProfile()> hardware;
  std::function<std::optional<std::filesystem::path>(std::string_view persona)> find_model;
  // Starts the job's thread (the host's counted thread in the program).
  std::function<Status(std::function<void()>)> start_thread;
  // Runs the job on the thread just started.
  std::function<void(const GenerationJob&)> run;
};

// The job for a request that passed the prompt check; `model_path` left empty.
GenerationJob make_generation_job(AiPayload payload, const config::AppConfig& config,
                                  const HardwareProfile& hardware);

void ai_generate(const GenerateEnvironment& env, const config::AppConfig& config,
                 AiPayload payload);

// The block `ai_debug_log` prints: the time (local, with milliseconds), the message and the
// data as two-space JSON (shown only when the console shows content).
std::string debug_log_block(std::string_view time, std::string_view message,
                            const std::optional<Json>& data, const AiConsole& console);

// Local "%Y-%m-%d %H:%M:%S.mmm".
std::string debug_log_time(const Now& now);

}  // namespace kestry::ai
