// The system theme command: the desktop's preference read through the platform's rule.
#pragma once

#include "common/json.h"
#include "common/result.h"
#include "platform/theme.h"

namespace kestry::app {

// Command body: "dark" or "light".
Result<Json> get_system_theme(platform::ThemeSource& source);

}  // namespace kestry::app
