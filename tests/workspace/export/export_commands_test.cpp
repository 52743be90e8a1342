// The export commands that ask where to write: what the dialogs are asked, what a cancel
// answers, and the PDF export's hand-over to the printer (the headless host's marked stand-in).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/workspace_commands.h"

namespace kestry::test {
namespace {

class ExportCommands : public WorkspaceCommands {};

TEST_F(ExportCommands, PdfExportPrintsThePrintableDocument) {
  const Path output = dir() / "page.pdf";
  h_.fakes.dialogs.push_file_answer(output.string());
  EXPECT_EQ(call("export_to_pdf", Json{{"payload", {{"title", "T"}, {"htmlContent", "<p>b</p>"}}}}),
            "ok " + dump_json(Json(output.string())));
  const std::string printed = read_file_text(output);
  EXPECT_EQ(printed.rfind(platform::fake::kMarkedPdfStandIn, 0), 0u);
  EXPECT_NE(printed.find("<h1>T</h1><p>b</p></body>"), std::string::npos);
  const auto request = h_.fakes.dialogs.requests().back();
  EXPECT_EQ(request.file_name, "document.pdf");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "PDF Document");
  EXPECT_EQ(request.filters[0].extensions, std::vector<std::string>{"pdf"});
}

TEST_F(ExportCommands, CancelledDialogs) {
  h_.fakes.dialogs.push_file_answer(std::nullopt);
  EXPECT_EQ(call("export_to_pdf", Json{{"payload", {{"fileName", "n.pdf"}}}}),
            "error Export cancelled");
  EXPECT_EQ(h_.fakes.dialogs.requests().back().file_name, "n.pdf");
  EXPECT_FALSE(std::filesystem::exists(dir() / "n.pdf"));
  h_.fakes.dialogs.push_folder_answer(std::nullopt);
  EXPECT_EQ(call("select_export_folder"), "ok null");
  h_.fakes.dialogs.push_folder_answer("/tmp/out");
  EXPECT_EQ(call("select_export_folder"), "ok \"/tmp/out\"");
  EXPECT_EQ(h_.fakes.dialogs.requests().back().title, "Select Export Destination Folder");
}

}  // namespace
}  // namespace kestry::test
