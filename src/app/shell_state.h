// The shell's own process-wide state: efficiency mode and the once-only shut-down, with what
// the shut-down persists of the vault.
//
// Thread-safety: as the members' own headers say.
#pragma once

#include "app/efficiency_mode.h"
#include "app/shutdown.h"
#include "app/vault_on_exit.h"
#include "auth/auth_state.h"
#include "platform/process_tree.h"
#include "platform/shell.h"

namespace kestry::app {

struct ShellState {
  ShellState(platform::Shell& shell, platform::ProcessTree& processes,
             platform::Throttler& throttler, auth::AuthState& auth)
      : vault(auth), efficiency(processes, throttler), shutdown(shell, vault) {}
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;

  VaultOnExit vault;
  EfficiencyMode efficiency;
  AppShutdown shutdown;
};

}  // namespace kestry::app
