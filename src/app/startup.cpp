#include "app/startup.h"

#include "app/startup_metrics.h"
#include "config/config_store.h"
#include "db/workspace_db.h"
#include "workspace/watcher.h"
#include "workspace/workspace_folder.h"

namespace kestry::app {
namespace {

// The first open of a process runs the schema passes and takes in what other devices changed;
// done here, away from the main thread and while the web view is still starting, the page's
// first command finds the database ready instead of holding the main loop for it.
void prepare_configured_workspace(platform::Shell& shell) {
  const auto workspace = config::app_config_snapshot()->workspace_path;
  if (!workspace || !workspace::is_configured_path_initialized(workspace, std::nullopt)) return;
  workspace::start_configured_workspace_watcher(shell);
  (void)db::open_workspace_db(*workspace);
}

}  // namespace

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
    prepare_configured_workspace(shell);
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
