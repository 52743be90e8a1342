/*
 * Runs the link filter over a table of accepted and refused URLs, then checks that the recording
 * opener turns down a refused URL and keeps no trace of it.
 */
#include "platform/opener.h"

#include <gtest/gtest.h>

#include "platform/fake/recording_opener.h"

namespace kestry::platform {
namespace {

// The scheme is matched without regard to case. A right scheme is not enough: "https:relative"
// lacks the slashes and "mailto:" has nothing after the colon.
TEST(OpenerUrlAllowed, OnlyWebMailAndPhoneLinks) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/a", true},
      {"http://example.org", true},
      {"HTTPS://x.org", true},
      {"mailto:a@b.c", true},
      {"tel:+6421000", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"kestry://localhost/", false},
      {"https:", false},
      {"https:relative", false},
      {"mailto:", false},
      {"", false},
      {"smb://host/share", false},
      {":http://x", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(opener_url_allowed(url), allowed) << url;
}

TEST(RecordingOpener, RecordsWhatWasAllowed) {
  fake::RecordingOpener opener;
  EXPECT_TRUE(opener.open_url("https://example.org"));
  EXPECT_FALSE(opener.open_url("file:///tmp"));
  // Compares the whole list, so a refused URL that was still recorded would show.
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org"}));
}

}  // namespace
}  // namespace kestry::platform
