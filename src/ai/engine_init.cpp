/*
 * Decides whether a persona has to be initialised and, if so, carries the run out on another
 * thread. resolve_persona_id checks the request against one configuration snapshot and the model
 * files, takes the process-wide claim, and packs it with copies of the environment and the request
 * into the thread's closure. initialize_ai_engine then reports each stage before its work and
 * pauses after it. The configuration update comes before the event marked done, so a listener
 * acting on that event does not run ahead of it.
 */
#include "ai/engine_init.h"

#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "ai/assistant_deadlines.h"
#include "ai/engine_init_gate.h"
#include "ai/hardware_profile.h"
#include "ai/local_time.h"
#include "ai/model_files.h"
#include "ai/persona.h"
#include "ai/style_profile.h"
#include "common/counted_thread.h"
#include "common/unicode.h"
#include "config/config_store.h"
#include "db/scope_rows.h"
#include "db/task_rows.h"
#include "db/workspace_db.h"

namespace kestry::ai {
namespace {

using std::chrono::milliseconds;

// The percentage is sent on entry to a stage, before its work, while the pause is added after the
// work. A stage with 200 ms of work and a 320 ms pause therefore lasts about 520 ms.
struct Stage {
  const char* phase;
  uint64_t percent;
  milliseconds pause;
};

// The percentages must rise from stage to stage (18, 52, 84, then 100 from the final event) or the
// progress shown would run backwards. With the default pause the three stages wait 920 ms in
// total, whatever their work takes.
constexpr Stage kIndexing{"Indexing workspace pages, tasks & temporal graph...", 18,
                          milliseconds(320)};
constexpr Stage kProfiling{"Profiling local writing style & structural cadence...", 52,
                           milliseconds(320)};
constexpr Stage kCalibrating{"Calibrating GGUF tensor headers & hardware context window...", 84,
                             milliseconds(280)};

void emit(const EngineInitEnvironment& env, const EngineInitRequest& request,
          const std::string& phase, uint64_t percent, bool done) {
  // The callback is empty unless the caller sets it, and calling an empty std::function throws.
  if (!env.emit_progress) return;
  Json payload = Json::object();
  // The id depends on the request alone, so every event of one run carries the same one and a
  // listener can group them.
  payload["id"] = init_run_id(request);
  payload["modelId"] = request.persona;
  payload["modelName"] = init_run_label(request);
  payload["phaseText"] = phase;
  payload["progressPct"] = percent;
  payload["done"] = done;
  env.emit_progress(payload);
}

void pause(const EngineInitEnvironment& env, milliseconds wait) {
  // The environment sleeps by default; a caller that empties the function gets a run without
  // waits.
  if (env.pause) env.pause(wait);
}

// The queries the assistant runs on every request, run once so the first reply finds the
// database open, its schema checked and its pages in the cache. Results and errors are not
// kept.
void warm_workspace_queries(const std::string& workspace) {
  auto conn = db::open_workspace_db(workspace);
  // A database that cannot be opened only skips the warm-up; the later stages still run.
  if (!conn) return;
  (void)db::query_scoped_context(*conn, std::nullopt);
  (void)db::query_scoped_tasks(*conn, std::nullopt);
  (void)list_tasks_for_assistant(workspace, 14, std::nullopt, current_now().instant);
}

void record_initialised(const EngineInitRequest& request, const std::string& profile) {
  // Through the store's update, so a download's digest saved meanwhile is not overwritten.
  (void)config::update_app_config([&](config::AppConfig& config) {
    // Both branches yield a reference into the configuration, so the writes below change it
    // directly. An existing map is kept, and with it the personas recorded by earlier runs.
    auto& initialised =
        config.initialized_models ? *config.initialized_models : config.initialized_models.emplace();
    if (request.init_oskel) initialised["oskel"] = true;
    if (request.init_toval) initialised["toval"] = true;
    // Repeats one of the flags above in a normal request, and still records the requested persona
    // if neither flag is set.
    initialised[request.persona] = true;
    config.user_style_profile = profile;
  });
}

bool is_initialised(const config::AppConfig& config, const char* persona) {
  // A missing map, a missing entry and an entry set to false all count as not initialised.
  if (!config.initialized_models) return false;
  const auto it = config.initialized_models->find(persona);
  return it != config.initialized_models->end() && it->second;
}

}  // namespace

std::string init_run_label(const EngineInitRequest& request) {
  if (request.init_oskel && request.init_toval) return "Toval & Oskel";
  // The whole "or" is the condition of the choice, so the requested persona decides the label when
  // neither flag is set.
  return request.init_oskel || request.persona == "oskel" ? "Oskel" : "Toval";
}

std::string init_run_id(const EngineInitRequest& request) {
  // The id for a double run does not show who was asked for: a request for "toval" that brings
  // "oskel" along also reports "ai-init-both".
  if (request.init_oskel && request.init_toval) return "ai-init-both";
  return "ai-init-" + request.persona;
}

void initialize_ai_engine(const EngineInitEnvironment& env, const EngineInitRequest& request) {
  emit(env, request, kIndexing.phase, kIndexing.percent, false);
  warm_workspace_queries(request.workspace_path);
  pause(env, kIndexing.pause);

  emit(env, request, kProfiling.phase, kProfiling.percent, false);
  // Kept until the last stage has finished, so that the profile and the persona flags go into the
  // configuration in one update.
  const std::string profile = derive_style_profile(request.workspace_path);
  pause(env, kProfiling.pause);

  emit(env, request, kCalibrating.phase, kCalibrating.percent, false);
  // Without a probe the stage is still reported and paused, only the hardware lookup is left out.
  if (env.hardware != nullptr) (void)hardware_profile(*env.hardware);
  // Looking again removes a placeholder that turned up since the command looked.
  if (request.init_oskel) (void)resolve_model_path("oskel");
  if (request.init_toval) (void)resolve_model_path("toval");
  pause(env, kCalibrating.pause);

  // An exception in an earlier stage skips this step, so personas are not recorded for a run that
  // broke off.
  record_initialised(request, profile);
  emit(env, request, init_run_label(request) + " initialized \u2014 local workspace context ready",
       100, true);
}

void resolve_persona_id(const EngineInitEnvironment& env, std::string_view model_id, bool force) {
  const auto persona = parse_persona(model_id);
  if (!persona) return;
  // The workspace and the initialised personas are read from the same snapshot, so a configuration
  // change during the checks cannot mix old and new values.
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path || is_blank(*config->workspace_path)) return;
  // Both files are looked up although one persona was requested, because the other may join the
  // run.
  const bool oskel_found = resolve_model_path("oskel").has_value();
  const bool toval_found = resolve_model_path("toval").has_value();
  if (!(*persona == "oskel" ? oskel_found : toval_found)) return;
  const bool oskel_done = is_initialised(*config, "oskel");
  const bool toval_done = is_initialised(*config, "toval");
  if (!force && (*persona == "oskel" ? oskel_done : toval_done)) return;
  // Taken after the checks that can refuse, so those returns have no claim to give back.
  auto claim = EngineInitClaim::take();
  if (!claim) return;

  EngineInitRequest request;
  request.workspace_path = *config->workspace_path;
  request.persona = *persona;
  // Force applies to the requested persona only. With both files found, both personas done and a
  // forced "toval", init_oskel is true && (false || false), so false, and init_toval is true. The
  // checks above guarantee that the requested persona is selected.
  request.init_oskel = oskel_found && (!oskel_done || (force && *persona == "oskel"));
  request.init_toval = toval_found && (!toval_done || (force && *persona == "toval"));
  // The claim goes with the run and is let go when it ends, or here when no thread starts.
  auto held = std::make_shared<EngineInitClaim>(std::move(*claim));
  // The move left this claim holding nothing, so destroying it does not clear the flag.
  claim.reset();
  // std::function needs a copyable callable and the claim can only be moved, hence the shared
  // pointer. The environment is copied because the thread can outlive the caller's, but its
  // hardware pointer still refers to the caller's probe, which must live until the run ends.
  auto run = [env, request = std::move(request), held = std::move(held)] {
    initialize_ai_engine(env, request);
  };
  const std::function<Status(std::function<void()>)> start =
      env.start_thread ? env.start_thread : start_counted_thread;
  // A failed start sends no progress event and records nothing, so a later request can try again.
  if (auto started = start(std::move(run)); !started) {
    std::cerr << "[Kestry AI Engine] Engine initialisation not started: " << started.message()
              << "\n";
  }
}

}  // namespace kestry::ai
