/*
 * Checks the text filter that takes secrets and personal names out of diagnostics. Each test feeds
 * text and an environment look-up to redact_diagnostics and compares the whole result, so text
 * that must survive is checked as strictly as text that must go. The environment is always a
 * made-up map, which keeps the results independent of the machine's own user and home folder.
 */
#include "net/feedback/diagnostics_redaction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestry::net {
namespace {

// The returned function owns the map, so it stays usable after env_of returns. A name not in the
// map reads as unset.
config::EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// A sensitive word costs the whole line, in any letter case and even inside a longer word such as
// "Secretary". A hex run goes only when it is a word of its own with at least 32 digits: 31 digits
// stay, and so does a run that continues into a "g". The wide and no-break spaces end a word and
// are kept.
TEST(DiagnosticsRedaction, SecurityLinesAndHexRuns) {
  const std::string hex32 = "0123456789abcdef0123456789ABCDEF";
  struct Case {
    std::string line;
    std::string redacted;
  } cases[] = {
      {"loaded master_key from envelope", "[REDACTED_SECURITY_LINE]"},
      {"the timekeeper woke up", "[REDACTED_SECURITY_LINE]"},
      {"Secretary called", "[REDACTED_SECURITY_LINE]"},
      {"PASSPHRASE accepted", "[REDACTED_SECURITY_LINE]"},
      {"digest (" + hex32 + "), done", "digest ([REDACTED_HEX_KEY]), done"},
      {"twice " + hex32 + " and " + hex32, "twice [REDACTED_HEX_KEY] and [REDACTED_HEX_KEY]"},
      {"short " + hex32.substr(1), "short " + hex32.substr(1)},
      {"glued " + hex32 + "01234567g", "glued " + hex32 + "01234567g"},
      {"wide\u3000" + hex32 + "\u00A0end", "wide\u3000[REDACTED_HEX_KEY]\u00A0end"},
      {"plain line", "plain line"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redact_diagnostics(c.line, env_of({})), c.redacted) << c.line;
  }
  // CRLF comes out as LF and the final line break is dropped. The lines around the redacted one
  // are kept.
  EXPECT_EQ(redact_diagnostics("a\r\nkek here\nb\n", env_of({})),
            "a\n[REDACTED_SECURITY_LINE]\nb");
}

// The home folder matches with either slash and is replaced before the user name, which would
// otherwise break up the path. "ann" is replaced but "al" is too short. A short USERNAME still
// hides USER, so "alice" stays in that case, while one that is not valid UTF-8 counts as unset and
// USER is used.
TEST(DiagnosticsRedaction, HomeFoldersAndUserNames) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string text;
    std::string redacted;
  } cases[] = {
      {{{"USERPROFILE", "C:\\Users\\name"}},
       "C:\\Users\\name\\a and C:/Users/name/b by name",
       "<USER_HOME>\\a and <USER_HOME>/b by name"},
      {{{"USERPROFILE", "C:\\Users\\name"}, {"USERNAME", "name"}},
       "C:/Users/name/b by name", "<USER_HOME>/b by <USER>"},
      {{{"HOME", "/home/ann"}, {"USER", "ann"}}, "/home/ann/x ann", "<USER_HOME>/x <USER>"},
      {{{"HOME", "/"}}, "/usr/lib/x", "/usr/lib/x"},
      {{{"USERNAME", "al"}, {"USER", "alice"}}, "al alice", "al alice"},
      {{{"USER", "alice"}}, "alice and alice", "<USER> and <USER>"},
      {{{"USER", "al"}}, "al", "al"},
      {{{"USERNAME", "bob\xFF"}, {"USER", "alice"}}, "bob alice", "bob <USER>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redact_diagnostics(c.text, env_of(c.env)), c.redacted) << c.text;
  }
}

}  // namespace
}  // namespace kestry::net
