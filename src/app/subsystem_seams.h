// The subsystems' implementations behind the seams the database layer declares: the program
// and the headless host put them in place once, before the first command. Tests that build an
// application on their own keep the database layer's stand-ins unless they install these.
//
// Thread-safety: call on the main thread before commands run.
#pragma once

namespace kestry::app {

// Sync's op-log behind `record_local_op` and `resolve_renamed_path`, and its ingest of outside
// changes behind `ingest_external_changes`.
void install_subsystem_seams();

}  // namespace kestry::app
