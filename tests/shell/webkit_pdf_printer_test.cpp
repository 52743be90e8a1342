// The program's PDF printer under a virtual display: a real PDF whose text poppler reads back,
// printed from the printable document without running its script.
#include "shell/webkit_pdf_printer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "workspace/export/printable_document.h"

namespace kestry::shell {
namespace {

// A file that cannot be opened gives an empty string, so a missing PDF shows up as a failed header
// check.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs poppler's pdftotext with "-" as the output name, which sends the text to the pipe. If the
// tool cannot run, the result is empty and the checks for expected text fail.
std::string pdf_text(const std::filesystem::path& pdf) {
  std::string out;
  if (FILE* pipe = ::popen(("pdftotext '" + pdf.string() + "' -").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Turns the callback into a return value by running the default GLib context. An empty optional
// means no answer came, which callers tell apart from a Status that carries an error.
std::optional<Status> print_and_wait(const std::string& html, const std::string& path,
                                     WebKitPdfPrinter printer = WebKitPdfPrinter()) {
  std::optional<Status> result;
  printer.print(html, path, [&](Status done) { result = std::move(done); });
  // Monotonic time is in microseconds, so this adds 60,000,000.
  const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (!result && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  return result;
}

TEST(WebKitPdfPrinter, PrintsARealPdfOfThePage) {
  test::TempDir dir;
  const auto path = dir.path() / "document.pdf";
  // Two separate ways to run script: an inline element, and an error handler that would fire when
  // the image "x" fails to load.
  const std::string html = workspace::build_printable_document(
      std::string("Quarterly Heron Report"),
      std::string("<p>Marsh lanterns glow</p>"
                  "<script>document.body.innerHTML = 'replaced'</script>"
                  "<img src=x onerror=\"document.body.innerHTML = 'handler ran'\">"));
  auto printed = print_and_wait(html, path.string());
  ASSERT_TRUE(printed.has_value()) << "no answer from the printer";
  ASSERT_TRUE(*printed) << printed->message();
  // Searching backwards from position 0 can match only at the very start, so 0 means the file
  // begins with the PDF signature.
  EXPECT_EQ(read_all(path).rfind("%PDF-", 0), 0u);
  const std::string text = pdf_text(path);
  EXPECT_NE(text.find("Quarterly Heron Report"), std::string::npos) << text;
  // Had any script run, the body would have been replaced.
  EXPECT_NE(text.find("Marsh lanterns glow"), std::string::npos) << text;
  EXPECT_EQ(text.find("handler ran"), std::string::npos) << text;
}

TEST(WebKitPdfPrinter, AFolderThatCannotBeWrittenIsAnError) {
  // The parent folder does not exist, and the failure must still arrive through the callback.
  auto printed = print_and_wait("<p>x</p>", "/nonexistent-folder/x.pdf");
  ASSERT_TRUE(printed.has_value());
  EXPECT_FALSE(*printed);
}

TEST(WebKitPdfPrinter, APrintPastItsTimeLimitIsAnErrorAndLeavesNoFile) {
  test::TempDir dir;
  const auto path = dir.path() / "late.pdf";
  auto printed =
      print_and_wait("<p>late</p>", path.string(), WebKitPdfPrinter(std::chrono::milliseconds(1)));
  ASSERT_TRUE(printed.has_value());
  EXPECT_FALSE(*printed);
  EXPECT_NE(printed->message().find("did not finish in time"), std::string::npos);
  // The page may still be printing: let it end, then nothing is left at the chosen path.
  const gint64 settle = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
  // Iterates without blocking and sleeps 10 ms when idle, so the loop ends on time even if no
  // event arrives.
  while (g_get_monotonic_time() < settle) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10 * 1000);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kestry::shell

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Runs after GoogleTest has taken its own flags out of the arguments; GTK ends the program here
  // if it cannot open a display.
  gtk_init(&argc, &argv);
  return RUN_ALL_TESTS();
}
