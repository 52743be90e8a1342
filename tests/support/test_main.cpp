// Test entry: every test process gets its own temporary data folder before anything reads the
// configuration, so tests never share a configuration file, database or cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  kestry::test::TempDir data("kestry-test-data");
  ::setenv("LOCALAPPDATA", data.path().c_str(), 1);
  ::unsetenv("APPDATA");
  ::unsetenv("USERPROFILE");
  ::setenv("XDG_DATA_HOME", (data.path() / "xdg").c_str(), 1);
  return RUN_ALL_TESTS();
}
