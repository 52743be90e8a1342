/*
 * Puts the sync, vault and file-sealing implementations in place by calling each one's installer
 * in turn.
 */
#include "app/subsystem_seams.h"

#include "app/vault_file_sealing.h"
#include "auth/vault_seams.h"
#include "sync/local_op_recorder.h"
#include "sync/outside_ingest.h"

namespace kestry::app {

void install_subsystem_seams() {
  sync::install_sync_op_log();
  sync::install_outside_ingest();
  auth::install_vault_seams();
  install_vault_file_sealing();
}

}  // namespace kestry::app
