/*
 * Gathers the assistant's state into one JSON object: a model file lookup per persona, then a
 * hardware probe, then the device chosen for each persona. The configuration snapshot is taken
 * once at the start, so the network flag and the device choices come from the same settings even
 * if they are changed meanwhile.
 */
#include "ai/model_status.h"

#include <string>
#include <system_error>

#include "ai/hardware_profile.h"
#include "ai/model_files.h"
#include "ai/persona.h"
#include "common/unicode.h"
#include "config/config_store.h"

namespace kestry::ai {

Json get_ai_status(platform::HardwareProbe& probe) {
  const auto config = config::app_config_snapshot();
  Json status = Json::object();
  for (const std::string persona : kPersonas) {
    const auto path = resolve_model_path(persona);
    Json size = nullptr;
    if (path) {
      std::error_code ec;
      const auto length = std::filesystem::file_size(*path, ec);
      // With the error_code overload a failed size query does not throw; the size stays null while
      // the path is still reported.
      if (!ec) size = length;
    }
    status[persona + "Available"] = path.has_value();
    status[persona + "Path"] = path ? Json(path_to_utf8(*path)) : Json(nullptr);
    status[persona + "SizeBytes"] = size;
  }
  const HardwareProfile profile = hardware_profile(probe);
  status["networkProhibited"] = config->network_prohibited.value_or(false);
  status["hardwareProfile"] = to_json(profile);
  status["isDedicatedGpu"] = profile.is_dedicated_gpu;
  status["recommendedDevice"] = profile.recommended_device;
  Json devices = Json::object();
  for (const std::string persona : kPersonas) {
    // "auto" stands both when no device map is configured and when the map lacks this persona.
    std::string device = "auto";
    if (config->model_devices) {
      if (auto found = config->model_devices->find(persona);
          found != config->model_devices->end()) {
        device = found->second;
      }
    }
    devices[persona] = device;
  }
  status["modelDevices"] = devices;
  return status;
}

}  // namespace kestry::ai
