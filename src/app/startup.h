// Start-up after the windows exist: the set-up hook, the reveal fallback, the start-up task and
// the reveal the front end asks for with `close_splashscreen`.
//
// The main window is hidden until the front end has drawn itself and calls
// `close_splashscreen`; if that has not happened `kRevealFallback` after set-up, the fallback
// shows it anyway (and only focuses it again when the page was quicker).
//
// Thread-safety: `setup_app` runs on the main thread; `close_splashscreen` on any thread (its
// window calls are carried out on the main thread); the loops run on threads of their own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

#include "app/main_window.h"
#include "app/shutdown.h"
#include "app/shutdown_token.h"
#include "common/json.h"
#include "common/result.h"
#include "platform/shell.h"

namespace kestry::app {

inline constexpr std::chrono::seconds kRevealFallback{2};

// Starters of the program's background loops: each starts its loop, which runs until the token
// is cancelled, and returns. A loop whose subsystem is not part of the program is left empty.
struct BackgroundLoops {
  std::function<void(std::shared_ptr<ShutdownToken>)> network_security_monitor;
  std::function<void(std::shared_ptr<ShutdownToken>)> reminder_loop;
};

// Runs `task` away from the main thread.
using Spawn = std::function<void(std::function<void()> task)>;

struct SetupContext {
  platform::Shell& shell;
  AppShutdown& shutdown;
  RunLater run_later;
  Spawn spawn;
  BackgroundLoops loops;
};

// Creates the shut-down token, registers it, and starts the reveal fallback and the start-up
// task. Returns the token.
std::shared_ptr<ShutdownToken> setup_app(SetupContext& context);

void startup_task(const BackgroundLoops& loops, const std::shared_ptr<ShutdownToken>& token);

// Command body: prints the cold start-up line to `out`, stores the metrics, marks the main
// window ready and reveals it. Answers null.
Result<Json> close_splashscreen(platform::Shell& shell, std::ostream& out);

}  // namespace kestry::app
