// The update commands over the platform fakes: the default build's missing settings, and the
// install sequence when the installer fails.
#include <gtest/gtest.h>

#include "support/app_harness.h"

namespace kestry {
namespace {

TEST(UpdateCommands, TheDefaultBuildHasNoUpdater) {
  ::setenv("KESTRY_UPDATE_MANIFEST", "http://127.0.0.1:1/manifest.json", 1);
  test::AppHarness harness;
  // An ordinary start takes no override from the environment.
  EXPECT_EQ(harness.call("check_for_updates").message(),
            "Failed to initialize updater: no release manifest is configured");
  EXPECT_EQ(harness.call("download_update").message(),
            "Failed to initialize updater: no release manifest is configured");
  EXPECT_EQ(harness.call("install_update").message(),
            "Failed to initialize updater: no release manifest is configured");
  EXPECT_EQ(harness.call("apply_update").message(),
            "No downloaded update is ready to install. Please download the update first.");
}

TEST(UpdateCommands, AFailedInstallShowsTheWindowAgain) {
  test::AppHarness harness;
  harness.fakes.installer.set_failure("disk full");
  harness.app.handle().state.pending_update.put({Json::object(), {1, 2, 3}});
  auto window = harness.fakes.shell.window("main");
  ASSERT_TRUE(window);
  window->show();
  EXPECT_EQ(harness.call("apply_update").message(), "Failed to launch installer: disk full");
  EXPECT_TRUE(window->is_visible());
  ASSERT_EQ(harness.fakes.installer.calls().size(), 1u);
  EXPECT_EQ(harness.fakes.installer.calls()[0].package_size, 3u);
  // The attempt consumed the pending update.
  EXPECT_EQ(harness.call("apply_update").message(),
            "No downloaded update is ready to install. Please download the update first.");
}

}  // namespace
}  // namespace kestry
