// The assistant: generation, its workspace tools, model files and the hardware profile.
#include "app/commands/registration.h"

namespace kestry::app {

void register_ai_commands(CommandTable& t) {
  using namespace arg;
  constexpr auto sync = RunMode::sync;
  constexpr auto async = RunMode::async;

  t.unbuilt(sync, "ai_abort", arguments(), "null");
  t.unbuilt(sync, "ai_debug_log", arguments(text("message"), optional_json_value("data")),
            "null");
  t.unbuilt(sync, "ai_generate", arguments(record("payload", "AiPayload")), "null");
  t.unbuilt(async, "cancel_model_download", arguments(optional_text("modelId")), "null");
  t.unbuilt(async, "delete_model_file", arguments(text("modelId")), "null");
  t.unbuilt(async, "download_model_file",
            arguments(text("modelId"), optional_boolean("allowOnboardingOverride")), "text");
  t.unbuilt(sync, "execute_workspace_tool", arguments(text("tool"), json_value("parameters")),
            "JSON value");
  t.unbuilt(sync, "get_ai_status", arguments(), "AiModelStatus");
  t.unbuilt(sync, "get_hardware_profile", arguments(), "HardwareProfile");
  t.unbuilt(async, "initialize_ai_model_context",
            arguments(text("modelId"), optional_boolean("force")), "null");
}

}  // namespace kestry::app
