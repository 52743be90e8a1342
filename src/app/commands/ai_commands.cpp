// The assistant: generation, its workspace tools, model files and the hardware profile.
#include "app/commands/registration.h"

#include "ai/download_flags.h"
#include "ai/engine_init.h"
#include "ai/generation_command.h"
#include "ai/generation_run.h"
#include "ai/hardware_profile.h"
#include "ai/model_delete.h"
#include "ai/model_download.h"
#include "ai/model_files.h"
#include "ai/model_slots.h"
#include "ai/model_status.h"
#include "ai/request_records.h"
#include "ai/workspace_tools.h"
#include "app/app_handle.h"
#include "common/counted_thread.h"
#include "config/config_store.h"

namespace kestry::app {
namespace {

// The initialisation's events go to every page; its stage 3 computes the hardware profile from
// the program's own probe if nothing has yet.
ai::EngineInitEnvironment engine_init_environment(AppHandle& app) {
  ai::EngineInitEnvironment env;
  // Holds `app` by reference, so the handle must outlive every use of the returned environment.
  env.emit_progress = [&app](const Json& payload) {
    app.platform.shell.emit("ai-init-progress", payload);
  };
  env.hardware = &app.platform.hardware;
  return env;
}

// The parameters and `env` live in the coroutine's frame, which stays alive across the `co_await`;
// that is why the pool closure can take `env` and `model_id` by reference.
asio::awaitable<Result<Json>> download_model_file(AppHandle& app, std::string model_id,
                                                  std::optional<bool> override_air_gap) {
  ai::DownloadEnvironment env;
  env.emit_progress = [&app](const Json& payload) {
    app.platform.shell.emit("ai-model-download-progress", payload);
  };
  // Leads to the same initialisation as `initialize_ai_model_context`, so its progress goes out as
  // "ai-init-progress" and not under the download's event name.
  env.initialize_model = [&app](const std::string& persona, bool force) {
    ai::resolve_persona_id(engine_init_environment(app), persona, force);
  };
  // An absent or null override counts as false, so the exception has to be asked for explicitly.
  const bool allow = override_air_gap.value_or(false);
  // The transfer and the hashing block for minutes: the pool, never the command threads.
  auto path = co_await app.runtime.blocking(
      [&env, &model_id, allow] { return ai::download_model_weights(env, model_id, allow); });
  if (!path) co_return path.error();
  co_return Json(*path);
}

// One console for every job and debug block, so that their blocks never interleave. Never
// destroyed: generation threads may still write after `main` returns.
ai::AiConsole& assistant_console(AppHandle& app) {
  // Initialised once, on the first call, even if several threads arrive together. That call's
  // `app` supplies the console and the debug setting is read then; later calls ignore their
  // argument.
  static auto* console = std::make_unique<ai::AiConsole>(app.platform.console,
                                                         ai::ai_debug_requested())
                             .release();
  return *console;
}

// Wires the program's services into the generation environment and hands the payload over. The
// answer is null whatever happens; events sent through `emit` are the way anything else reaches
// the pages.
Result<Json> ai_generate(AppHandle& app, ai::AiPayload payload) {
  const auto config = config::app_config_snapshot();
  auto emit = [&app](std::string_view event, const Json& payload) {
    app.platform.shell.emit(event, payload);
  };
  ai::GenerateEnvironment env;
  env.emit = emit;
  env.hardware = [&app] { return ai::hardware_profile(app.platform.hardware); };
  env.find_model = [](std::string_view persona) { return ai::resolve_model_path(persona); };
  env.start_thread = start_counted_thread;
  // `emit` is captured by copy because the job may run on another thread after this function has
  // returned, when a reference to the local would dangle. `app` is captured by reference and must
  // outlive the job.
  env.run = [&app, emit](const ai::GenerationJob& job) {
    ai::GenerationEnvironment run_env;
    run_env.emit = emit;
    run_env.console = &assistant_console(app);
    run_env.registry = &ai::model_slot_registry(app.platform.hardware);
    ai::run_ai_generation(run_env, job);
  };
  ai::ai_generate(env, *config, std::move(payload));
  return Json(nullptr);
}

// A missing `data` key and an explicit null both arrive as absent. The block is built in full
// before the one `write` call.
Result<Json> ai_debug_log(AppHandle& app, std::string message, std::optional<Json> data) {
  auto& console = assistant_console(app);
  console.write(ai::debug_log_block(ai::debug_log_time(ai::current_now()), message, data, console));
  return Json(nullptr);
}

}  // namespace

// Binds each name to its body. The table decodes arguments before a body runs and passes them by
// position, so the order in `arguments(...)` must match the body's parameters after the handle.
void register_ai_commands(CommandTable& t) {
  using namespace arg;

  // Answers null without checking whether a generation is running.
  t.sync("ai_abort", arguments(), "null", [](AppHandle&) -> Result<Json> {
    ai::raise_generation_abort();
    return Json(nullptr);
  });
  t.sync("ai_debug_log", arguments(text("message"), optional_json_value("data")), "null",
         ai_debug_log);
  t.sync("ai_generate", arguments(record("payload", "AiPayload", &ai::read_ai_payload)), "null",
         ai_generate);
  // Without a `modelId` the request is passed on with no id rather than refused.
  t.async("cancel_model_download", arguments(optional_text("modelId")), "null",
          [](AppHandle&, std::optional<std::string> id) -> asio::awaitable<Result<Json>> {
            ai::request_model_download_cancel(id);
            co_return Json(nullptr);
          });
  t.async("delete_model_file", arguments(text("modelId")), "null",
          [](AppHandle&, std::string id) -> asio::awaitable<Result<Json>> {
            if (auto deleted = ai::delete_model_file(id); !deleted) co_return deleted.error();
            co_return Json(nullptr);
          });
  // The key `allowOnboardingOverride` lands in the parameter `override_air_gap`: position links
  // them, not the name.
  t.async("download_model_file",
          arguments(text("modelId"), optional_boolean("allowOnboardingOverride")), "text",
          download_model_file);
  t.sync("execute_workspace_tool", arguments(text("tool"), json_value("parameters")), "JSON value",
         [](AppHandle& app, std::string tool, Json parameters) -> Result<Json> {
           // The tools use a JSON type of their own, so the parameters cross over as text: dumped
           // from one type and parsed into the other. `to_program_json` brings the result back.
           const auto params = ai::ToolJson::parse(dump_json(parameters), nullptr, false);
           // The time comes from the platform's clock object, so a tool run follows whatever clock
           // the handle carries.
           auto result = ai::run_workspace_tool(std::nullopt, tool, params,
                                                ai::Instant(app.platform.clock.now()));
           if (!result) return result.error();
           return ai::to_program_json(*result);
         });
  t.sync("get_ai_status", arguments(), "AiModelStatus",
         [](AppHandle& app) -> Result<Json> { return ai::get_ai_status(app.platform.hardware); });
  t.sync("get_hardware_profile", arguments(), "HardwareProfile",
         [](AppHandle& app) -> Result<Json> {
           return ai::to_json(ai::hardware_profile(app.platform.hardware));
         });
  t.async("initialize_ai_model_context", arguments(text("modelId"), optional_boolean("force")),
          "null",
          [](AppHandle& app, std::string id,
             std::optional<bool> force) -> asio::awaitable<Result<Json>> {
            // A missing or null `force` counts as false.
            ai::resolve_persona_id(engine_init_environment(app), id, force.value_or(false));
            co_return Json(nullptr);
          });
}

}  // namespace kestry::app
