/*
 * Reads the PDF payload from JSON and assembles the printable HTML by appending strings in
 * document order. The title is plain text and gets fully escaped; the page content is markup and
 * keeps its tags, apart from script tags.
 */
#include "workspace/export/printable_document.h"

#include "common/regex.h"

namespace kestry::workspace {

const json::RecordReader<PdfExportPayload>& PdfExportPayload::json_reader() {
  using P = PdfExportPayload;
  // Built once, on the first call. A field missing from the input stays empty here, and defaults
  // are filled in by the code that uses it.
  static const auto reader = json::RecordReader<P>("PdfExportPayload")
                                 .optional("title", &P::title)
                                 .optional("htmlContent", &P::html_content)
                                 .optional("fileName", &P::file_name);
  return reader;
}

Result<PdfExportPayload> read_pdf_export_payload(const Json& value) {
  return PdfExportPayload::json_reader().read(value);
}

std::string escape_html_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the "&" of a reference just written is not escaped again: "a<b"
  // becomes "a&lt;b".
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string neutralize_script_tags(std::string_view html) {
  static const Regex kScriptTag(R"((?i)<\s*/?\s*script)");
  // The whole match is replaced, slash and spaces included, so "</ SCRIPT>" becomes "&lt;script>".
  return kScriptTag.replace_all(html, [](const RegexMatch&) { return std::string("&lt;script"); });
}

std::string build_printable_document(const std::optional<std::string>& title,
                                     const std::optional<std::string>& html_content) {
  const std::string t = escape_html_text(title.value_or(kDefaultDocumentTitle));
  std::string document = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">";
  // The policy has to stand before the title and the content: a policy in a meta element does not
  // apply to what the parser has already passed.
  document += "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  document += kPrintablePolicy;
  document += "\"><title>" + t;
  document +=
      "</title><style>body { font-family: sans-serif; margin: 40px; color: #1E242A; }</style>"
      "</head><body><h1>";
  document += t + "</h1>";
  document += neutralize_script_tags(html_content.value_or(std::string()));
  document += "</body></html>";
  return document;
}

}  // namespace kestry::workspace
