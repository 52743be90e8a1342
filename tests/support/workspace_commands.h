// Commands of an application on the platform fakes against workspaces in a temporary folder:
// create one through the set-up command, call commands, look at events, rows and files.
// Every seam and the configured workspace are put back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config_store.h"
#include "db/local_op_log.h"
#include "db/query.h"
#include "db/vault_holder.h"
#include "db/vault_setup.h"
#include "db/workspace_db.h"
#include "support/app_harness.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "workspace/mirroring_mode.h"

namespace kestry::test {

class WorkspaceCommands : public testing::Test {
 protected:
  using Path = std::filesystem::path;

  void SetUp() override { db::clear_journaled_local_ops(); }
  void TearDown() override {
    db::install_vault_setup(nullptr);
    db::drop_vault_holder();
    db::install_local_op_log(nullptr);
    (void)config::update_app_config([](config::AppConfig& c) { c.workspace_path.reset(); });
  }

  // A new, active workspace `name` inside the temporary folder, made by the set-up command;
  // with `mirroring` its manifest turns Markdown mirroring on.
  Path make_workspace(const std::string& name = "ws", bool mirroring = false) {
    const Path root = dir_.path() / name;
    EXPECT_EQ(call("initialize_new_workspace", Json{{"workspacePath", root.string()}}), "ok null");
    if (mirroring) set_mirroring(root, "normal");
    return root;
  }
  // A new workspace holds the built-in Welcome page; tests about other pages take it out, file
  // and row, without a command (so no event and no synced operation).
  void drop_welcome_page(const Path& root) {
    std::filesystem::remove(root / "Welcome.md");
    auto conn = db::open_workspace_db(root.string());
    ASSERT_TRUE(conn) << conn.message();
    ASSERT_TRUE(conn->execute("DELETE FROM pages WHERE id = 'Welcome'"));
  }
  void set_mirroring(const Path& root, const std::string& mode) {
    ASSERT_TRUE(workspace::set_markdown_mirroring_mode(root.string(), mode));
  }

  std::string call(const std::string& name, Json args = Json::object()) {
    return answer_text(h_.call(name, std::move(args)));
  }
  Json value(const std::string& name, Json args = Json::object()) {
    auto answer = h_.call(name, std::move(args));
    EXPECT_TRUE(answer) << name << ": " << answer.message();
    return answer ? *answer : Json();
  }
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const auto& e : h_.fakes.shell.events()) names.push_back(e.name);
    return names;
  }
  std::vector<platform::fake::RecordedEvent> events() const { return h_.fakes.shell.events(); }

  // Column 0 of every row of `sql` on the workspace's database, as text.
  std::vector<std::string> rows(const Path& root, const std::string& sql, db::Params params = {}) {
    auto conn = db::open_workspace_db(root.string());
    EXPECT_TRUE(conn) << conn.message();
    if (!conn) return {};
    return db::query_text_list(*conn, sql, params);
  }
  std::vector<std::string> op_kinds() const {
    std::vector<std::string> kinds;
    for (const auto& op : db::journaled_local_ops()) kinds.emplace_back(db::op_kind(op));
    return kinds;
  }

  const Path& dir() const { return dir_.path(); }

  AppHarness h_;
  TempDir dir_{"kestry-notes"};
};

}  // namespace kestry::test
