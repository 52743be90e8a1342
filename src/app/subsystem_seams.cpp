#include "app/subsystem_seams.h"

#include "auth/vault_seams.h"
#include "sync/local_op_recorder.h"

namespace kestry::app {

void install_subsystem_seams() {
  sync::install_sync_op_log();
  auth::install_vault_seams();
}

}  // namespace kestry::app
