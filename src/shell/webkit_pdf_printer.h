// The program's PDF printer: an off-screen web view loads the document (script switched off,
// on top of the document's own policy) and WebKit's print operation sends it to GTK's
// print-to-file backend as PDF, without a dialog.
//
// Thread-safety: main thread only.
#pragma once

#include "platform/pdf_printer.h"

namespace kestry::shell {

class WebKitPdfPrinter final : public platform::PdfPrinter {
 public:
  void print(const std::string& html, const std::string& path,
             std::function<void(Status)> done) override;
};

}  // namespace kestry::shell
