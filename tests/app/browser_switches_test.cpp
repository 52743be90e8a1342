/*
 * Adds default browser switches to an environment variable in two passes, each of which leaves the
 * value alone once its own marker switch is there. The pure pass functions are tested from every
 * starting value in the table, then the apply functions are run in order on the real process
 * environment.
 */
#include "app/browser_switches.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kestry::app {
namespace {

const std::string kFirst = first_default_switch_line();
const std::string kSecond(second_default_switch_line());

TEST(BrowserSwitches, FirstLineHoldsTheSixSwitchesInOrder) {
  EXPECT_EQ(kFirst,
            "--enable-gpu-rasterization --enable-zero-copy --ignore-gpu-blocklist "
            "--disk-cache-size=33554432 --media-cache-size=16777216 "
            "--disable-features=CalculateNativeWinOcclusion,msWebOOUI,msPdfOOUI,WidevineCdm,"
            "ComponentUpdater,SubresourceFilter");
}

// The value of the variable before start, and after both passes.
struct Case {
  const char* name;
  std::optional<std::string> before;
  std::string after;
};

// From an unset variable the first pass writes the whole line, which already holds the second
// marker, so the second pass adds nothing. With only a disk cache switch the first pass holds back
// and the second appends its line. A value that is not UTF-8 is replaced, not extended.
TEST(BrowserSwitches, BothPassesFromEveryStartingValue) {
  const Case cases[] = {
      {"unset", std::nullopt, kFirst},
      {"empty", std::string(), kFirst},
      {"own switch", std::string("--foo"), "--foo " + kFirst},
      {"disk cache alone", std::string("--disk-cache-size=1"), "--disk-cache-size=1 " + kSecond},
      {"both markers", std::string("--disk-cache-size=1 --enable-gpu-rasterization"),
       "--disk-cache-size=1 --enable-gpu-rasterization"},
      {"marker test is case-sensitive", std::string("--DISK-CACHE-SIZE=1"),
       "--DISK-CACHE-SIZE=1 " + kFirst},
      {"not UTF-8 counts as empty", std::string("--x=\xff\xfe"), kFirst},
  };
  for (const auto& c : cases) {
    // An empty optional stands for an unset variable, which differs from a set but empty one; the
    // view points into the case, which outlives both passes.
    std::optional<std::string_view> before;
    if (c.before) before = *c.before;
    std::string after_first = first_switch_pass(before);
    EXPECT_EQ(second_switch_pass(after_first), c.after) << c.name;
  }
}

// The passes hand over through the variable itself, so their order counts. The variable is unset
// between the halves to start the second one from nothing.
TEST(BrowserSwitches, ApplyWritesTheEnvironment) {
  ::setenv(kBrowserSwitchVariable, "--disk-cache-size=1", 1);
  apply_first_switch_pass();
  EXPECT_STREQ(std::getenv(kBrowserSwitchVariable), "--disk-cache-size=1");
  apply_second_switch_pass();
  EXPECT_EQ(std::string(std::getenv(kBrowserSwitchVariable)), "--disk-cache-size=1 " + kSecond);

  ::unsetenv(kBrowserSwitchVariable);
  apply_first_switch_pass();
  apply_second_switch_pass();
  EXPECT_EQ(std::string(std::getenv(kBrowserSwitchVariable)), kFirst);
}

}  // namespace
}  // namespace kestry::app
