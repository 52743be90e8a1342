// The export commands that ask the user where to write: the page as PDF, the workspace as a ZIP
// backup, and the folder picker of the Markdown export. Each answers through `reply` once the
// dialog (and the printing) is done; a cancelled save dialog answers "Export cancelled" and
// writes nothing.
//
// Thread-safety: main thread, as the dialogs and the printer are.
#pragma once

#include <cstdint>
#include <functional>

#include "common/json.h"
#include "common/result.h"
#include "platform/file_dialogs.h"
#include "platform/pdf_printer.h"
#include "workspace/export/printable_document.h"

namespace kestry::workspace {

inline constexpr const char* kExportCancelled = "Export cancelled";

using ExportReply = std::function<void(Result<Json>)>;

// Answers the path of the written PDF.
void export_to_pdf(platform::FileDialogs& dialogs, platform::PdfPrinter& printer,
                   const PdfExportPayload& payload, ExportReply reply);

// Answers the path of the written archive.
void export_vault_zip(platform::FileDialogs& dialogs, int64_t now_unix_ms, ExportReply reply);

// Answers the chosen folder, or null.
void select_export_folder(platform::FileDialogs& dialogs, ExportReply reply);

}  // namespace kestry::workspace
