// The PDF printer of the headless host and the tests: writes kMarkedPdfStandIn followed by the
// document's HTML, so that a test can see what would have been printed. It answers at once.
//
// Thread-safety: as platform/pdf_printer.h.
#pragma once

#include <fstream>

#include "platform/pdf_printer.h"

namespace kestry::platform::fake {

inline constexpr const char* kMarkedPdfStandIn = "KESTRY-STAND-IN-PDF\n";

class MarkedPdfPrinter final : public PdfPrinter {
 public:
  void print(const std::string& html, const std::string& path,
             std::function<void(Status)> done) override {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << kMarkedPdfStandIn << html;
    out.close();
    if (!out) return done(fail("Failed to write " + path));
    done({});
  }
};

}  // namespace kestry::platform::fake
