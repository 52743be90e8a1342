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
            co_return co_await app.runtime.blocking(
                [&shell = app.platform.shell, platform = std::move(platform),
                 path = std::move(path), subfolder = std::move(subfolder)] {
                  return importer::execute_import(
                      platform, path, subfolder, [&shell](importer::ImportProgress report) {
                        shell.emit("import-progress", importer::to_json(report));
                      });
                });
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
