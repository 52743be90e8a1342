// With a vault set up and unlocked, nothing the user writes reaches a file in the clear: not
// the workspace folder, not the data folder, not a log, shared-memory or temporary file, at
// any moment while the commands run.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/subsystem_seams.h"
#include "config/config_store.h"
#include "db/master_key_cell.h"
#include "db/vault_file_sealing.h"
#include "db/vault_persist.h"
#include "support/marker_watch.h"
#include "support/unlocked_vault.h"
#include "support/workspace_commands.h"

namespace kestry::test {
namespace {


class VaultAtRest : public WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    app::install_subsystem_seams();
  }
  void TearDown() override {
    db::wait_for_vault_persister();
    db::install_master_key_cell(nullptr);
    db::install_vault_file_sealing(nullptr);
    WorkspaceCommands::TearDown();
  }
  auth::AuthState& auth() { return h_.app.handle().state.auth; }
};

TEST_F(VaultAtRest, NoFileEverHoldsWhatTheUserWrote) {
  const Path root = make_workspace("ws");
  const std::optional<auth::MasterKey> key = set_up_and_unlock_vault(auth(), root.string());
  ASSERT_TRUE(key);
  MarkerWatch watch({root, config::app_data_dir()});

  EXPECT_EQ(call("create_note", Json{{"relativePath", "Notes"}, {"isFolder", false}}), "ok null");
  EXPECT_EQ(
      call("save_note", Json{{"relativePath", "Notes"},
                             {"content", "# Notes\n\nPlantedPageWords here"},
                             {"metadata", {{"coverImage", "covers/PlantedCoverLink.png"}}}}),
      "ok null");
  EXPECT_TRUE(value("create_scoped_task",
                    Json{{"task", {{"title", "PlantedTaskTitle"}, {"pageId", "Notes"}}}})
                  .contains("id"));
  EXPECT_TRUE(value("create_scoped_event",
                    Json{{"event", {{"title", "PlantedEventTitle"}, {"startTime", "09:00"}}}})
                  .contains("id"));
  EXPECT_TRUE(value("save_image", Json{{"filename", "picture.png"},
                                       {"mimeType", "image/png"},
                                       {"data", "data:image/png;base64,UGxhbnRlZEltYWdlQnl0ZXM="}})
                  .contains("id"));
  // The words of an imported dictionary live in the workspace database; those added one by one
  // belong to the configuration file, as the favourites do, and are not planted here.
  (void)value("import_custom_dictionary",
              Json{{"name", "Mine"}, {"words", {"plantedwordofmine", "other"}}});
  (void)value("read_note", Json{{"relativePath", "Notes"}});
  db::wait_for_vault_persister();
  EXPECT_TRUE(value("lock_vault")["isLocked"].get<bool>());

  EXPECT_EQ(watch.stop(), std::set<std::string>{});
  // Unlocked again, everything is there.
  EXPECT_TRUE(db::is_vault_locked(root.string()));
  auth().set_active_master_key(key->copy(), root.string());
  const Json note = value("read_note", Json{{"relativePath", "Notes"}});
  EXPECT_NE(note.dump().find("PlantedPageWords"), std::string::npos) << note.dump();
  EXPECT_EQ(rows(root, "SELECT title FROM tasks"), std::vector<std::string>{"PlantedTaskTitle"});
  EXPECT_EQ(call("get_dictionary_words"), R"(ok ["other","plantedwordofmine"])");
}

}  // namespace
}  // namespace kestry::test
