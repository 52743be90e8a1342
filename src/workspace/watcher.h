// The workspace watcher: one process-wide slot holding the watcher of the active workspace,
// which reports outside changes ("workspace-changed") and a lost folder
// ("workspace-invalidated").
//
// The notifier's handler turns each notice into a signal (workspace/watch_filter.h) for the
// watcher's thread. The thread waits at most 1.5 s for a signal; on one it waits 300 ms more
// and takes every signal queued meanwhile, so a burst gives one pass. Each pass (also after a
// quiet wait) checks that the workspace is still there, replays outside changes when any were
// detected, and on a true signal or an applied replay sends the rebuilt tree.
//
// File-change notification comes from the installed notifier factory (the program installs
// inotify); without one the workspace runs without live updates from outside.
//
// Thread-safety: callable from any thread; start and stop are serialised by the slot's lock.
// Stopping waits for the thread to finish the pass it is in.
#pragma once

#include <memory>
#include <string>

#include "common/result.h"
#include "platform/file_notifier.h"
#include "platform/shell.h"

namespace kestry::workspace {

inline constexpr const char* kWatcherLostLine =
    "[Kestry Workspace Watcher] Detected workspace deletion or uninitialization at ";

// nullptr: no file-change notification.
void install_file_notifier_factory(std::shared_ptr<platform::FileNotifierFactory> factory);

// Stops the watcher of a previous workspace and starts one for `root` when it is an
// initialised workspace; its events go to `shell`, which must outlive it. A folder that is
// not a workspace leaves the slot empty and succeeds. Fails with the notifier's error text.
Status start_workspace_watcher(platform::Shell& shell, const std::string& root);

// The start-up's watcher: for the configured workspace when it is initialised.
void start_configured_workspace_watcher(platform::Shell& shell);

// Stops the current watcher, if any.
void stop_workspace_watcher();

// The focus refresh, run once on a thread of its own: replays outside changes into the
// configured workspace and sends "workspace-changed" only when operations were applied.
void emit_workspace_snapshot(platform::Shell& shell);

}  // namespace kestry::workspace
