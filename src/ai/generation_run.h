// One generation job from start to its last event, on the job's own thread: the persona's
// context and formatted prompt (Oskel's context report, Toval's ring context), prefix reuse in
// the persona's model slot, the opening console output, the reply from the persona's engine,
// Toval's cleaning, Oskel's tool notice, and the paced stream that ends the run. No model runs.
//
// Thread-safety: runs on the job's thread; the slot registry is locked only around the prefix
// step, never while printing, composing or streaming.
#pragma once

#include <functional>
#include <memory>

#include "ai/ai_console.h"
#include "ai/generation_job.h"
#include "ai/local_time.h"
#include "ai/model_slots.h"
#include "ai/reply_events.h"
#include "ai/reply_pacer.h"
#include "config/app_config.h"

namespace kestry::ai {

struct GenerationEnvironment {
  EventSink emit;
  AiConsole* console = nullptr;
  PacerClock clock = real_pacer_clock();
  std::function<Now()> now = current_now;
  // Read again by the run for Toval's style profile and workspace lines.
  std::function<std::shared_ptr<const config::AppConfig>()> config;
  // None: no prefix reuse (reused 0).
  ModelSlotRegistry* registry = nullptr;
};

void run_ai_generation(const GenerationEnvironment& env, const GenerationJob& job);

// Local "%Y-%m-%d %H:%M:%S".
std::string banner_timestamp(const Now& now);

}  // namespace kestry::ai
