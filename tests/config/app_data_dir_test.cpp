/*
 * Checks how the data folder is chosen from environment variables and that the process-wide choice
 * is made once. resolve_app_data_dir takes its lookup as a function, so the table runs without
 * touching the real environment, while app_data_dir uses the real one and creates the folder.
 */
#include "config/app_data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace kestry::config {
namespace {

TEST(AppDataDir, FirstUsableVariableWins) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::string expected;
  };
  // An empty value, a value that is not UTF-8 and a relative XDG_DATA_HOME are passed over, and
  // the next variable is tried. HOME comes last and gets .local/share added. When nothing is
  // usable, the result is ./kestry.
  const Case cases[] = {
      {{{"LOCALAPPDATA", "/l"}, {"APPDATA", "/a"}, {"USERPROFILE", "/u"}, {"HOME", "/h"}},
       "/l/kestry"},
      {{{"APPDATA", "/a"}, {"USERPROFILE", "/u"}, {"XDG_DATA_HOME", "/x"}}, "/a/kestry"},
      {{{"USERPROFILE", "/u"}, {"XDG_DATA_HOME", "/x"}}, "/u/kestry"},
      {{{"LOCALAPPDATA", "/bad\xFF"}, {"APPDATA", "/a"}}, "/a/kestry"},
      {{{"LOCALAPPDATA", ""}, {"USERPROFILE", "/u"}}, "/u/kestry"},
      {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/kestry"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/share/kestry"},
      {{{"HOME", "/h"}}, "/h/.local/share/kestry"},
      {{}, "./kestry"},
      {{{"XDG_DATA_HOME", "x"}}, "./kestry"},
  };
  for (const auto& c : cases) {
    const auto dir = resolve_app_data_dir([&](std::string_view name) -> std::optional<std::string> {
      auto at = c.env.find(std::string(name));
      if (at == c.env.end()) return std::nullopt;
      return at->second;
    });
    EXPECT_EQ(dir, c.expected);
  }
}

TEST(AppDataDir, ProcessDirectoryIsResolvedOnceAndCreated) {
  // LOCALAPPDATA must be set before this test starts, since a string cannot be built from the null
  // that getenv returns for a missing variable.
  const std::string local = std::getenv("LOCALAPPDATA");
  const auto dir = app_data_dir();
  EXPECT_EQ(dir, std::filesystem::path(local) / "kestry");
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  ::setenv("LOCALAPPDATA", "/somewhere/else", 1);
  EXPECT_EQ(app_data_dir(), dir);
}

}  // namespace
}  // namespace kestry::config
