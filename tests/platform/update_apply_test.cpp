/*
 * Applies update packages to an install folder inside a temporary folder. A tar file is unpacked,
 * put in place of the old install, and the program in it is started again. That program is a shell
 * script that writes its version to a file, which the tests poll because it runs as a separate
 * process. apply_update takes the package, the install folder, the pid to wait for (0 when there
 * is none) and the program's name within the folder.
 */
#include "platform/linux/update_apply.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/file_text.h"
#include "support/tar_writer.h"
#include "support/temp_dir.h"

namespace kestry::platform::linux {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The relaunched program: a script that writes its version where the test looks.
std::string stub_program(const fs::path& out, const std::string& version) {
  return "#!/bin/sh\necho " + version + " > '" + out.string() + "'\n";
}

bool wait_for_file(const fs::path& file) {
  // Up to 200 rounds of 50 ms, about ten seconds.
  for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(50ms);
  // The script may not have finished writing.
  std::this_thread::sleep_for(100ms);
  return fs::exists(file);
}

TEST(ApplyUpdate, SwapsTheInstallFolderAndRelaunches) {
  test::TempDir dir("kestry-apply");
  const fs::path install = dir.path() / "opt" / "kestry";
  test::put_file_text(install / "kestry", "old program");
  test::put_file_text(install / "stale.txt", "gone after the swap");
  const fs::path out = dir.path() / "version.txt";
  const fs::path package_dir = dir.path() / "cache" / "update-1";
  const fs::path package = package_dir / "package.tar";
  fs::create_directories(package_dir);
  // The members cover a folder entry, a file within it, and a program whose name starts with "./"
  // yet must land at the top of the install. Its mode 0755 must survive unpacking, or the script
  // could not be started.
  test::write_tar(package, {{"lib", "", 0, "", true},
                            {"lib/data.txt", "new data"},
                            {"./kestry", stub_program(out, "0.3.9"), 0755}});
  auto applied = apply_update({package, install, 0, "kestry"});
  ASSERT_TRUE(applied) << applied.message();
  ASSERT_TRUE(wait_for_file(out));
  EXPECT_EQ(test::read_file_text(out), "0.3.9\n");
  EXPECT_EQ(test::read_file_text(install / "lib" / "data.txt"), "new data");
  EXPECT_FALSE(fs::exists(install / "stale.txt"));
  // The neighbouring .new and .old folders may exist only during the swap.
  EXPECT_FALSE(fs::exists(dir.path() / "opt" / "kestry.new"));
  EXPECT_FALSE(fs::exists(dir.path() / "opt" / "kestry.old"));
  // The package's whole folder is removed after success, so a package needs a folder of its own
  // and the version file must lie outside it.
  EXPECT_FALSE(fs::exists(package_dir));
}

TEST(ApplyUpdate, RefusesMembersThatLeaveTheFolder) {
  test::TempDir dir("kestry-apply");
  const fs::path install = dir.path() / "opt" / "kestry";
  const fs::path victim = dir.path() / "opt" / "x";
  struct Case {
    const char* name;
    test::TarMember member;
  } cases[] = {
      {"dot-dot", {"../x", "escaped"}},
      {"inner dot-dot", {"lib/../../x", "escaped"}},
      {"absolute", {(victim).string(), "escaped"}},
      {"etc", {"/etc/x", "escaped"}},
      {"link to root", {"root", "", 0777, "/"}},
  };
  // Each round writes the old program and the package again, so that no case depends on what the
  // one before left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::put_file_text(install / "kestry", "old program");
    const fs::path package = dir.path() / "cache" / "package.tar";
    fs::create_directories(package.parent_path());
    // The bad member stands between two good ones. The new program may already be unpacked when it
    // is met, and must still not reach the install.
    test::write_tar(package, {{"kestry", "new program", 0755}, c.member, {"after", "late"}});
    auto applied = apply_update({package, install, 0, "kestry"});
    ASSERT_FALSE(applied);
    EXPECT_NE(applied.message().find("the package holds"), std::string::npos) << applied.message();
    EXPECT_EQ(test::read_file_text(install / "kestry"), "old program");
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_FALSE(fs::exists("/etc/x"));
    EXPECT_FALSE(fs::exists(dir.path() / "opt" / "kestry.new"));
  }
}

TEST(ApplyUpdate, WaitsForTheProgramToEnd) {
  test::TempDir dir("kestry-apply");
  const fs::path install = dir.path() / "kestry";
  test::put_file_text(install / "kestry", "old");
  const fs::path out = dir.path() / "version.txt";
  const fs::path package = dir.path() / "cache" / "package.tar";
  fs::create_directories(package.parent_path());
  test::write_tar(package, {{"kestry", stub_program(out, "0.4.0"), 0755}});
  const pid_t child = ::fork();
  if (child == 0) {
    ::usleep(300000);
    ::_exit(0);
  }
  // A child that has ended keeps its pid until its parent waits for it. The thread does so while
  // apply_update is still waiting for that pid to go.
  std::thread reaper([child] { ::waitpid(child, nullptr, 0); });
  auto applied = apply_update({package, install, child, "kestry"});
  // Joined before the assertion: a failing ASSERT returns at once, and destroying a joinable
  // thread would end the whole test program.
  reaper.join();
  ASSERT_TRUE(applied) << applied.message();
  ASSERT_TRUE(wait_for_file(out));
  EXPECT_EQ(test::read_file_text(out), "0.4.0\n");
}

}  // namespace
}  // namespace kestry::platform::linux
