// The importers of other note applications' exports and of Markdown sources.
#include "app/commands/registration.h"

#include "app/app_handle.h"
#include "importer/import_commands.h"

namespace kestry::app {

void register_import_commands(CommandTable& t) {
  using namespace arg;

  t.sync("cancel_import", arguments(), "null", [](AppHandle&) -> Result<Json> {
    importer::cancel_import();
    return Json(nullptr);
  });
  t.async("execute_import",
          arguments(text("platform"), text("path"), optional_text("targetSubfolder")),
          "ImportResult",
          [](AppHandle& app, std::string platform, std::string path,
             std::optional<std::string> subfolder) -> asio::awaitable<Result<Json>> {
            // By reference only: the arguments live in this frame across the wait, and a closure
            // with nothing to destroy keeps clear of GCC 12's double destruction of temporaries
            // in a co_await.
            auto result = co_await app.runtime.blocking([&app, &platform, &path, &subfolder] {
              return importer::execute_import(
                  platform, path, subfolder, [&app](importer::ImportProgress report) {
                    app.platform.shell.emit("import-progress", importer::to_json(report));
                  });
            });
            co_return result;
          });
  t.sync("inspect_import_source", arguments(text("platform"), text("path")),
         "ImportScanSummary", [](AppHandle&, std::string platform, std::string path) {
           return importer::inspect_import_source(platform, path);
         });
  t.sync_deferred("select_import_source", arguments(text("platform")), "text or null",
                  [](AppHandle& app, Reply reply, std::string platform) {
                    importer::select_import_source(app.platform.dialogs, platform,
                                                   std::move(reply));
                  });
}

}  // namespace kestry::app
