// The printable document of one page, as the PDF export prints it: a small HTML document with
// the escaped title as title and heading, then the page's HTML.
//
// The document can never run script: a content-security policy forbids all script, inline
// handlers included, and lets images come from `data:` and `blob:` only, so printing fetches
// nothing from the network. Script tags are also turned into visible text ("&lt;script").
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::workspace {

inline constexpr const char* kPrintablePolicy =
    "default-src 'none'; script-src 'none'; img-src data: blob:; style-src 'unsafe-inline'";
inline constexpr const char* kDefaultDocumentTitle = "Kestry Document";
inline constexpr const char* kDefaultPdfFileName = "document.pdf";

// The argument `payload` of the PDF export: an object, or an array in this order.
struct PdfExportPayload {
  std::optional<std::string> title;
  std::optional<std::string> html_content;
  std::optional<std::string> file_name;
  static const json::RecordReader<PdfExportPayload>& json_reader();
};

Result<PdfExportPayload> read_pdf_export_payload(const Json& value);

// "&", "<", ">", '"' and "'" as character references.
std::string escape_html_text(std::string_view text);

// Every "<", optional white space, optional "/", optional white space, "script" (any case)
// replaced by "&lt;script".
std::string neutralize_script_tags(std::string_view html);

// The whole document; the title defaults to kDefaultDocumentTitle (an empty one stays empty).
std::string build_printable_document(const std::optional<std::string>& title,
                                     const std::optional<std::string>& html_content);

}  // namespace kestry::workspace
