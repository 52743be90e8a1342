// The engine initialisation: four paced, reported stages that warm the workspace queries the
// assistant uses, profile the user's writing style, look at the hardware and the model files,
// and record in the configuration which personas are initialised, with the style profile. No
// model is loaded or run.
//
// `resolve_persona_id` is the body of the command `initialize_ai_model_context` (and of the
// request a finished download makes): it decides whether and for which personas a run starts,
// and starts at most one at a time on a counted thread of its own.
//
// Thread-safety: `initialize_ai_engine` runs on its own thread; `resolve_persona_id` may be
// called from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "common/json.h"
#include "common/result.h"
#include "platform/hardware.h"

namespace kestry::ai {

struct EngineInitRequest {
  std::string workspace_path;  // as configured, not trimmed; never blank
  bool init_oskel = false;
  bool init_toval = false;
  std::string persona;  // the requested persona, always among those initialised
};

struct EngineInitEnvironment {
  // Receives each "ai-init-progress" payload.
  std::function<void(const Json& payload)> emit_progress;
  // The pause after a stage's work.
  std::function<void(std::chrono::milliseconds)> pause = [](std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
  };
  // Gives the hardware profile its facts, should no one have asked for it yet.
  platform::HardwareProbe* hardware = nullptr;
  // Starts the run's thread; the host's counted thread unless a test says otherwise.
  std::function<Status(std::function<void()>)> start_thread;
};

// "Toval & Oskel" for both personas, else "Oskel" or "Toval".
std::string init_run_label(const EngineInitRequest& request);
// "ai-init-both" for both personas, else "ai-init-" and the requested persona.
std::string init_run_id(const EngineInitRequest& request);

// The four stages, the configuration record between the third and the fourth. Runs on the
// calling thread; never fails.
void initialize_ai_engine(const EngineInitEnvironment& env, const EngineInitRequest& request);

// Starts a run for the persona `model_id` names when the configuration has a workspace, the
// persona's model file is found, the persona is not yet initialised (or `force`) and no run is
// going on; the other persona joins when its file is found and it is not yet initialised.
// Otherwise nothing happens.
void resolve_persona_id(const EngineInitEnvironment& env, std::string_view model_id, bool force);

}  // namespace kestry::ai
