#include "app/startup.h"

#include "app/startup_metrics.h"
#include "workspace/watcher.h"

namespace kestry::app {

std::shared_ptr<ShutdownToken> setup_app(SetupContext& context) {
  auto token = std::make_shared<ShutdownToken>();
  context.shutdown.set_token(token);

  platform::Shell& shell = context.shell;
  context.run_later(std::chrono::duration_cast<std::chrono::milliseconds>(kRevealFallback),
                    [&shell, token] {
                      if (!token->cancelled()) reveal_main_window(shell);
                    });

  BackgroundLoops loops = context.loops;
  context.spawn([loops, token, &shell] {
    workspace::start_configured_workspace_watcher(shell);
    startup_task(loops, token);
  });
  return token;
}

void startup_task(const BackgroundLoops& loops, const std::shared_ptr<ShutdownToken>& token) {
  if (loops.network_security_monitor) loops.network_security_monitor(token);
  if (loops.reminder_loop) loops.reminder_loop(token);
}

Result<Json> close_splashscreen(platform::Shell& shell, std::ostream& out) {
  auto elapsed = elapsed_since_process_start();
  out << cold_startup_line(elapsed) << '\n' << std::flush;
  store_startup_metrics({0, whole_milliseconds(elapsed)});
  if (auto window = shell.window(kMainWindowLabel)) window->mark_ui_ready();
  reveal_main_window(shell);
  return Json(nullptr);
}

}  // namespace kestry::app
