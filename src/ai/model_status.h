// The assistant's status for the front end (`get_ai_status`): which model files are present,
// where and how large, the air-gap setting, the hardware profile and each persona's device.
//
// Thread-safety: reads the configuration snapshot and the file system; any thread.
#pragma once

#include "common/json.h"
#include "platform/hardware.h"

namespace kestry::ai {

// The eleven keys in their order; never fails.
Json get_ai_status(platform::HardwareProbe& probe);

}  // namespace kestry::ai
