/*
 * Checks how the content security policy of a page is made from its HTML: the inline scripts are
 * cut out, hashed with SHA-256 and listed in script-src. A browser runs such a script only if its
 * digest matches the exact text, so the tests hold the extracted text to the byte. The digest and
 * the policy are compared as whole strings.
 */
#include "platform/content_policy.h"

#include <gtest/gtest.h>

namespace kestry::platform {
namespace {

TEST(InlineScripts, OnlyScriptsWithoutSrcInDocumentOrder) {
  // Quoted attribute values may hold ">", as in 'a>b', and the split '</scr' + 'ipt>' must not end
  // its script. An empty script still counts, which makes four.
  const char* html =
      "<!doctype html><html><head>"
      "<script>one()</script>"
      "<script src=\"/app.js\"></script>"
      "<!-- <script>commented()</script> -->"
      "<SCRIPT type=\"module\" data-x='a>b'>\n two();\n</SCRIPT>"
      "<scripts>not a script</scripts>"
      "<script src=x defer></script>"
      "<script></script>"
      "</head><body><p>&lt;script&gt;</p><script>three('</scr' + 'ipt>')</script></body></html>";
  auto scripts = inline_scripts(html);
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[0], "one()");
  EXPECT_EQ(scripts[1], "\n two();\n");
  EXPECT_EQ(scripts[2], "");
  EXPECT_EQ(scripts[3], "three('</scr' + 'ipt>')");
}

TEST(InlineScripts, AnUnclosedScriptRunsToTheEnd) {
  auto scripts = inline_scripts("<script>tail(");
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], "tail(");
}

TEST(ScriptDigest, IsTheBase64Sha256OfTheExactText) {
  EXPECT_EQ(script_digest_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_digest_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  EXPECT_NE(script_digest_source("abc "), script_digest_source("abc"));
}

TEST(ContentSecurityPolicy, DirectivesInOrderWithTheDigestsAndNoStyleNonce) {
  std::string policy = content_security_policy_for_html(
      "<script>abc</script><style>p{}</style><script>abc</script>");
  // The same script twice gives one digest, and the style block gives none.
  EXPECT_EQ(
      policy,
      "default-src 'self'; "
      "script-src 'self' 'wasm-unsafe-eval' 'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='; "
      "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
      "connect-src 'self'; frame-src 'none'; object-src 'none'; base-uri 'self'");
  EXPECT_EQ(policy.find("nonce"), std::string::npos);
  EXPECT_EQ(policy.find("localhost:"), std::string::npos);
}

}  // namespace
}  // namespace kestry::platform
