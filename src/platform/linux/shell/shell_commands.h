// The commands the shell answers itself while the program has no dispatcher: the bodies of
// the reveal, the shut-down, the theme, the title, efficiency mode, cache clearing and the
// version. Everything else is "not found".
#pragma once

#include <string>

#include "app/efficiency_mode.h"
#include "app/shutdown.h"
#include "platform/linux/shell/bridge.h"
#include "platform/shell.h"
#include "platform/theme.h"
#include "platform/web_view_data.h"

namespace kestry::platform::linux::shell {

struct ShellCommandContext {
  platform::Shell& shell;
  platform::ThemeSource& theme;
  platform::WebViewData& web_data;
  app::EfficiencyMode& efficiency;
  app::AppShutdown& shutdown;
  std::string version;
};

CommandHandler shell_commands(ShellCommandContext& context);

}  // namespace kestry::platform::linux::shell
