// The one way the program ends: hide the windows, stop the background loops, make sure the
// vault's in-memory database reaches the disk, destroy the windows, exit with status 0.
//
// It runs at most once per process, whichever of `close_app` and a close request comes first;
// a later caller returns at once. The vault owns what is persisted: until a vault is open
// nothing is held in memory and its steps do nothing.
//
// Thread-safety: `run` may be called from any thread; the once-only flag is an atomic
// exchange. Window calls are carried out by the shell on the main thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "app/shutdown_token.h"
#include "common/json.h"
#include "common/result.h"
#include "platform/shell.h"

namespace kestry::app {

// What the vault does when the program ends or the main window goes away.
class VaultPersistence {
 public:
  virtual ~VaultPersistence() = default;
  // At shut-down: with lock-on-launch set up, write and close the in-memory database and
  // zero the keys; otherwise write the encrypted image if one is held. Errors are dropped.
  virtual void at_shutdown() = 0;
  // The main window was destroyed outside a shut-down: the same writes, without clearing
  // the keys.
  virtual void at_window_destroyed() = 0;
};

// No vault is open: nothing to write.
class NoVaultPersistence : public VaultPersistence {
 public:
  void at_shutdown() override {}
  void at_window_destroyed() override {}
};

class AppShutdown {
 public:
  AppShutdown(platform::Shell& shell, VaultPersistence& vault);

  // Registered by the set-up hook; cancelled by `run`.
  void set_token(std::shared_ptr<ShutdownToken> token);

  // Ends the process with status 0; returns only when a shut-down is already under way.
  void run();
  bool started() const { return started_.load(); }

  VaultPersistence& vault() { return vault_; }

 private:
  platform::Shell& shell_;
  VaultPersistence& vault_;
  std::atomic<bool> started_{false};
  std::mutex token_mutex_;
  std::shared_ptr<ShutdownToken> token_;
};

// Command body: never answers unless a shut-down is already under way (then null).
Result<Json> close_app(AppShutdown& shutdown);

}  // namespace kestry::app
