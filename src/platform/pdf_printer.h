// Printing an HTML document into a PDF file, without a dialog.
//
// The program prints through an off-screen web view; the headless host and the tests write a
// marked stand-in instead (platform/fake/marked_pdf_printer.h).
//
// Thread-safety: `print` is called on the main thread; `done` is called once, on the main
// thread, with the system's error text on failure.
#pragma once

#include <functional>
#include <string>

#include "common/result.h"

namespace kestry::platform {

class PdfPrinter {
 public:
  virtual ~PdfPrinter() = default;
  // Creates or truncates `path` and prints `html` into it as a PDF.
  virtual void print(const std::string& html, const std::string& path,
                     std::function<void(Status)> done) = 0;
};

}  // namespace kestry::platform
