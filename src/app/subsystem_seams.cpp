#include "app/subsystem_seams.h"

#include "sync/local_op_recorder.h"
#include "sync/outside_ingest.h"

namespace kestry::app {

void install_subsystem_seams() {
  sync::install_sync_op_log();
  sync::install_outside_ingest();
}

}  // namespace kestry::app
