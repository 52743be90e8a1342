/*
 * Turns the three export requests into a file dialog followed by the write itself, with the whole
 * outcome passed to `reply`. Checks that need no user choice come before the dialog; the work that
 * needs a path runs inside the dialog's callback, so the callbacks own copies of what they use.
 */
#include "workspace/export/export_commands.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "config/config_store.h"
#include "workspace/export/zip_backup.h"

namespace kestry::workspace {

void export_to_pdf(platform::FileDialogs& dialogs, platform::PdfPrinter& printer,
                   const PdfExportPayload& payload, ExportReply reply) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::save_file;
  // Only an absent name gets the default; a name given as an empty string is passed on as it is.
  request.file_name = payload.file_name.value_or(kDefaultPdfFileName);
  request.filters = {{"PDF Document", {"pdf"}}};
  // Built before the dialog opens because `payload` is only a reference; the callback owns the
  // finished text and needs nothing of the payload. `printer` is captured by reference and has to
  // outlive the callback.
  std::string document = build_printable_document(payload.title, payload.html_content);
  dialogs.show(request, [&printer, reply = std::move(reply),
                         document = std::move(document)](std::optional<std::string> chosen) {
    if (!chosen) return reply(fail(kExportCancelled));
    // `reply` and the path are copied into the inner callback, since `chosen` ends with the outer
    // one.
    printer.print(document, *chosen, [reply, path = *chosen](Status printed) {
      if (!printed) return reply(printed.error());
      reply(Json(path));
    });
  });
}

void export_vault_zip(platform::FileDialogs& dialogs, int64_t now_unix_ms, ExportReply reply) {
  const auto workspace = config::app_config_snapshot()->workspace_path;
  if (!workspace) return reply(fail(kNoWorkspaceConfigured));
  std::error_code ec;
  (void)std::filesystem::status(*workspace, ec);
  // A folder whose state cannot be read is answered like a missing one, before the user is asked
  // for a target.
  if (ec || !std::filesystem::exists(*workspace, ec)) return reply(fail(kWorkspaceMissingOnDisk));

  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::save_file;
  request.title = "Export Workspace ZIP Backup";
  request.file_name = default_backup_file_name(now_unix_ms);
  request.filters = {{"ZIP Archive", {"zip"}}};
  dialogs.show(request,
               [reply = std::move(reply), root = *workspace](std::optional<std::string> chosen) {
                 if (!chosen) return reply(fail(kExportCancelled));
                 // The archive is written inside the dialog callback, from the folder configured
                 // when the command began.
                 if (auto written = write_workspace_zip(root, *chosen); !written)
                   return reply(written.error());
                 reply(Json(*chosen));
               });
}

void select_export_folder(platform::FileDialogs& dialogs, ExportReply reply) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::pick_folder;
  request.title = "Select Export Destination Folder";
  dialogs.show(request, [reply = std::move(reply)](std::optional<std::string> chosen) {
    // Cancelling is a successful null here, unlike the two save dialogs, which answer an error.
    if (!chosen) return reply(Json(nullptr));
    reply(Json(*chosen));
  });
}

}  // namespace kestry::workspace
