// The printable document: exact bytes, escaping, and no way for the page to run script.
#include "workspace/export/printable_document.h"

#include <gtest/gtest.h>

namespace kestry::workspace {
namespace {

// The payload carries no fields, so reading it has to supply the title "Kestry Document" and an
// empty fragment. The whole page is compared as one string, so even a changed space in the policy
// or the style fails here.
TEST(PrintableDocument, AnEmptyPayloadGivesTheDefaultTitleAndAnEmptyBody) {
  auto payload = read_pdf_export_payload(Json::object());
  ASSERT_TRUE(payload);
  EXPECT_EQ(build_printable_document(payload->title, payload->html_content),
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "script-src 'none'; img-src data: blob:; style-src 'unsafe-inline'\">"
            "<title>Kestry Document</title><style>body { font-family: sans-serif; margin: 40px; "
            "color: #1E242A; }</style></head><body><h1>Kestry Document</h1></body></html>");
}

TEST(PrintableDocument, ThePayloadMayBeAnArrayAndAnEmptyTitleStaysEmpty) {
  // Array items go by position: title, HTML, file name. The first is present but empty, so the
  // default title must not replace it.
  auto payload = read_pdf_export_payload(Json::array({"", "<p>x</p>", "n.pdf"}));
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->file_name, "n.pdf");
  const std::string document = build_printable_document(payload->title, payload->html_content);
  EXPECT_NE(document.find("<title></title>"), std::string::npos);
  EXPECT_NE(document.find("<h1></h1><p>x</p></body>"), std::string::npos);
}

TEST(PrintableDocument, TitleIsEscapedAndScriptTagsBecomeText) {
  struct Case {
    const char* in;
    const char* out;
  } titles[] = {
      {"Tom & <Jerry>", "Tom &amp; &lt;Jerry&gt;"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
  };
  // The ampersand must not be escaped after the angle brackets, or "&lt;" would end up as
  // "&amp;lt;".
  for (const Case& c : titles) EXPECT_EQ(escape_html_text(c.in), c.out);
  const std::string document = build_printable_document(
      std::string("A & <B>"), std::string("<SCRIPT>alert(1)</ script><img src=x onerror=f()>"));
  EXPECT_NE(document.find("<title>A &amp; &lt;B&gt;</title>"), std::string::npos);
  EXPECT_NE(document.find("<h1>A &amp; &lt;B&gt;</h1>"), std::string::npos);
  // In the fragment only the opening bracket of a script tag is replaced. The upper-case opening
  // tag and the spaced closing tag both end as "&lt;script>", losing case, slash and space, while
  // the img tag passes through unchanged.
  EXPECT_NE(document.find("&lt;script>alert(1)&lt;script><img src=x onerror=f()>"),
            std::string::npos);
  // The inline handler stays text the policy never runs: no script source is allowed.
  EXPECT_NE(document.find("script-src 'none'"), std::string::npos);
}

}  // namespace
}  // namespace kestry::workspace
