// The first query of the front end in each state of the configured workspace.
#include "app/bootstrap_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/app_config.h"
#include "db/db_test_support.h"
#include "support/workspace_commands.h"

namespace kestry::app {
namespace {

namespace fs = std::filesystem;

class BootstrapState : public test::WorkspaceCommands {};

// Keys are compared as a list and the status as text, so their order is part of the contract as
// well as their values. With no workspace configured the query sends no event.
TEST_F(BootstrapState, FirstStart) {
  const Json state = value("get_bootstrap_state");
  std::vector<std::string> keys;
  for (const auto& [key, v] : state.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"authStatus", "settings", "tree", "userProfile",
                                            "isWorkspaceInitialized"}));
  EXPECT_EQ(dump_json(state["authStatus"]),
            R"({"isSetup":false,"isLocked":false,"authMode":"single","selectedAuthTypes":["password"],)"
            R"("hasPassword":false,"hasBiometrics":false,"hasPasskey":false,"biometricsAvailable":false,)"
            R"("passkeyAvailable":true,"lockOnLaunch":true,"autoLockMinutes":15,"failedAttempts":0,)"
            R"("remainingLockoutSeconds":0,"isStep1Ready":false})");
  EXPECT_EQ(state["settings"], config::to_json(*config::app_config_snapshot()));
  EXPECT_EQ(state["tree"], Json::array());
  EXPECT_EQ(state["userProfile"], nullptr);
  EXPECT_EQ(state["isWorkspaceInitialized"], false);
  EXPECT_TRUE(events().empty());
}

// The same workspace is queried twice, first open and then with a vault set up. Locking empties
// the tree but leaves isWorkspaceInitialized true, so a locked workspace can be told from one that
// is gone.
TEST_F(BootstrapState, AnIntactWorkspaceAndALockedOne) {
  make_workspace();
  ASSERT_EQ(call("create_note", Json{{"relativePath", "Plan"}, {"isFolder", false}}), "ok null");
  Json state = value("get_bootstrap_state");
  EXPECT_EQ(dump_json(state["tree"]), R"(["Plan","Welcome"])");
  EXPECT_EQ(state["isWorkspaceInitialized"], true);

  db::install_vault_setup(std::make_shared<db::test::FakeVaultSetUp>());
  state = value("get_bootstrap_state");
  EXPECT_EQ(state["authStatus"]["isSetup"], true);
  EXPECT_EQ(state["authStatus"]["isLocked"], true);
  EXPECT_EQ(state["tree"], Json::array());
  EXPECT_EQ(state["isWorkspaceInitialized"], true);
}

// Two degrees of loss: first only the .kestry folder goes, then the whole root. The configured
// path stays in the settings in the first case, and exists in the event tells the two apart.
TEST_F(BootstrapState, AVanishedWorkspaceIsReported) {
  const fs::path root = make_workspace();
  fs::remove_all(root / ".kestry");
  Json state = value("get_bootstrap_state");
  EXPECT_EQ(state["isWorkspaceInitialized"], false);
  EXPECT_EQ(state["tree"], Json::array());
  EXPECT_EQ(state["settings"]["workspacePath"], root.string());
  // Events pile up across queries, one for each, hence one here and two below; the size is
  // asserted first because an index follows.
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].payload["exists"], true);

  fs::remove_all(root);
  state = value("get_bootstrap_state");
  ASSERT_EQ(events().size(), 2u);
  // The path goes through dump_json too, so that any character JSON escapes is written the same
  // way on both sides.
  EXPECT_EQ(dump_json(events()[1].payload),
            R"({"exists":false,"hasKestry":false,"workspacePath":)" + dump_json(Json(root.string())) +
                "}");
}

}  // namespace
}  // namespace kestry::app
