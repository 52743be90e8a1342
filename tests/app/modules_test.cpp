// Installed modules: which ids name a module folder, and what install, uninstall and the
// listing do on disk.
#include "app/modules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/app_harness.h"
#include "support/file_text.h"

namespace kestry::app {
namespace {

namespace fs = std::filesystem;

// One text for each refusal, whether the fault is a character or the length.
const std::string kRefusal =
    "Invalid module identifier. Only alphanumeric characters, dashes, and underscores are "
    "allowed.";

TEST(ModuleId, AcceptsAsciiLettersDigitsDashesAndUnderscoresUpTo64Bytes) {
  for (const std::string& id : std::vector<std::string>{"a", "Z", "7", "-", "_", "planner-Pro_2",
                                                         std::string(64, 'x')}) {
    EXPECT_TRUE(validate_module_id(id).ok()) << id;
  }
  // 65 bytes is one past the limit, the accented letter is two UTF-8 bytes outside ASCII, and the
  // zero byte needs the explicit length 3, since the bare literal would end after a, which is a
  // valid id.
  for (const std::string& id :
       std::vector<std::string>{"", std::string(65, 'x'), "a.b", "..", "a/b", "a\\b", "a b",
                                "caf\xC3\xA9", std::string("a\0b", 3), "tab\t"}) {
    auto refused = validate_module_id(id);
    ASSERT_FALSE(refused.ok()) << id;
    EXPECT_EQ(refused.message(), kRefusal);
  }
}

// Follows one module through its life by the commands: install, list, install again, uninstall,
// list. The manifest is compared as exact text, so its key order and lack of spaces count too.
TEST(Modules, InstallWritesAFolderWithItsManifestAndTheListingShowsIt) {
  test::AppHarness h;
  auto installed = h.call("install_module", Json{{"moduleId", "planner-Pro_2"}});
  ASSERT_TRUE(installed) << installed.message();
  EXPECT_EQ(*installed, (Json{{"success", true}}));
  EXPECT_EQ(test::read_file_text(modules_dir() / "planner-Pro_2" / "manifest.json"),
            R"({"id":"planner-Pro_2","name":"planner-Pro_2"})");
  EXPECT_EQ(*h.call("get_installed_modules"), Json::array({"planner-Pro_2"}));

  ASSERT_TRUE(h.call("install_module", Json{{"moduleId", "planner-Pro_2"}}))
      << "installing twice rewrites the manifest";
  EXPECT_EQ(*h.call("uninstall_module", Json{{"moduleId", "planner-Pro_2"}}),
            (Json{{"success", true}}));
  EXPECT_FALSE(fs::exists(modules_dir() / "planner-Pro_2"));
  EXPECT_EQ(*h.call("get_installed_modules"), Json::array());
}

// The id must be refused before anything is written, so not even the modules folder itself may
// appear.
TEST(Modules, AnInvalidIdCreatesNothing) {
  test::AppHarness h;
  for (const char* id : {"../escape", "a b", ""}) {
    auto refused = h.call("install_module", Json{{"moduleId", id}});
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(refused.message(), kRefusal);
    auto refused_uninstall = h.call("uninstall_module", Json{{"moduleId", id}});
    ASSERT_FALSE(refused_uninstall) << id;
  }
  EXPECT_FALSE(fs::exists(modules_dir()));
  // Where ../escape would land if it were joined to the modules folder.
  EXPECT_FALSE(fs::exists(modules_dir().parent_path() / "escape"));
}

// The listing reads the disk: a folder made by hand counts even without a manifest, a stray file
// does not, and a missing modules folder gives an empty list. Uninstalling can be repeated, since
// an absent module is not an error.
TEST(Modules, OnlyFoldersAreListedAndUninstallingTheUnknownSucceeds) {
  EXPECT_EQ(installed_modules(), Json::array()) << "no modules folder yet";
  fs::create_directories(modules_dir() / "real");
  test::write_file_text(modules_dir() / "stray.txt", "not a module");
  EXPECT_EQ(installed_modules(), Json::array({"real"}));
  EXPECT_EQ(*uninstall_module("never-installed"), (Json{{"success", true}}));
}

}  // namespace
}  // namespace kestry::app
