/*
 * Builds loader configuration files in a temporary folder and checks which folders are searched
 * and in what order, then looks up a file by name through LD_LIBRARY_PATH. The environment value
 * and configuration path are arguments to loader_search_folders, while library_on_loader_path goes
 * by the process's environment, so that test sets and clears the variable.
 */
#include "platform/shared_library_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::platform {
namespace {

namespace fs = std::filesystem;

TEST(SharedLibrarySearch, FoldersInTheLoadersOrder) {
  test::TempDir dir;
  const fs::path conf = dir.path() / "ld.so.conf";
  fs::create_directories(dir.path() / "conf.d");
  test::write_file_text(conf, "# a comment\n/opt/first\ninclude conf.d/*.conf\n  /opt/last  \n");
  test::write_file_text(dir.path() / "conf.d" / "a.conf", "/opt/included # note\n/lib\n");
  // Includes that lead back to themselves end at the depth limit.
  test::write_file_text(dir.path() / "conf.d" / "b.conf",
                        "include " + (dir.path() / "conf.d" / "b.conf").string() + "\n");
  // The empty entry between the two colons is dropped. /opt/first is named here and in the
  // configuration and keeps its first place. The include is expanded where it stands, so its
  // folders come before /opt/last.
  const auto folders = loader_search_folders("/env/one::/env/two:/opt/first", conf);
  const std::vector<fs::path> head = {"/env/one", "/env/two", "/opt/first", "/opt/included",
                                      "/lib", "/opt/last"};
  ASSERT_GE(folders.size(), head.size());
  EXPECT_EQ(std::vector<fs::path>(folders.begin(), folders.begin() + head.size()), head);
  EXPECT_EQ(std::count(folders.begin(), folders.end(), fs::path("/lib")), 1);
  // Neither the argument nor the files name /usr/lib, so it comes from the built-in folders.
  EXPECT_NE(std::find(folders.begin(), folders.end(), fs::path("/usr/lib")), folders.end());

  // With no variable and no configuration only the built-in folders remain, and the x86-64 one
  // leads.
  const auto without = loader_search_folders(std::nullopt, dir.path() / "missing.conf");
  EXPECT_EQ(without.front(), fs::path("/lib/x86_64-linux-gnu"));
}

TEST(SharedLibrarySearch, FindsAFileOnLdLibraryPathWithoutOpeningIt) {
  test::TempDir dir;
  // Not a library at all: loading it would fail, finding it must not.
  test::write_file_text(dir.path() / "libkestry-probe.so.1", "not an ELF file");
  ::setenv("LD_LIBRARY_PATH", dir.path().c_str(), 1);
  EXPECT_TRUE(library_on_loader_path("libkestry-probe.so.1"));
  EXPECT_FALSE(library_on_loader_path("libkestry-absent.so.1"));
  ::unsetenv("LD_LIBRARY_PATH");
  // The file is still there, so the earlier hit came from the variable, which is read anew by each
  // call.
  EXPECT_FALSE(library_on_loader_path("libkestry-probe.so.1"));
}

}  // namespace
}  // namespace kestry::platform
