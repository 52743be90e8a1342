// The desktop program over GTK: single instance per data folder, the context built on a
// thread with an 8 MiB stack, the main window with its web view, the bridge and the start-up,
// and the GLib main loop on the calling (main) thread.
#pragma once

namespace kestry::shell {

inline constexpr int kFatalStatus = 101;

// Runs the program; answers its exit status (0, or 101 after a fatal start-up failure).
int run(int argc, char** argv);

}  // namespace kestry::shell
