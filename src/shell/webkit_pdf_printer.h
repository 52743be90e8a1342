// The program's PDF printer: an off-screen web view loads the document (script switched off,
// on top of the document's own policy) and WebKit's print operation sends it to GTK's
// print-to-file backend as PDF, without a dialog. A print that has not ended within the time
// limit is answered with an error, so the command never waits for ever on a stuck renderer; its
// file is removed once the print ends after all.
//
// Thread-safety: main thread only.
#pragma once

#include <chrono>

#include "platform/pdf_printer.h"

namespace kestry::shell {

class WebKitPdfPrinter final : public platform::PdfPrinter {
 public:
  explicit WebKitPdfPrinter(std::chrono::milliseconds limit = std::chrono::minutes(2))
      : limit_(limit) {}
  void print(const std::string& html, const std::string& path,
             std::function<void(Status)> done) override;

 private:
  std::chrono::milliseconds limit_;
};

}  // namespace kestry::shell
