// The importers of other note applications' exports and of Markdown sources.
#include "app/commands/registration.h"

namespace kestry::app {

void register_import_commands(CommandTable& t) {
  using namespace arg;
  constexpr auto sync = RunMode::sync;
  constexpr auto async = RunMode::async;

  t.unbuilt(sync, "cancel_import", arguments(), "null");
  t.unbuilt(async, "execute_import",
            arguments(text("platform"), text("path"), optional_text("targetSubfolder")),
            "ImportResult");
  t.unbuilt(sync, "inspect_import_source", arguments(text("platform"), text("path")),
            "ImportScanSummary");
  t.unbuilt(sync, "select_import_source", arguments(text("platform")), "text or null");
}

}  // namespace kestry::app
