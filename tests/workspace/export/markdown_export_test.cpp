// The Markdown export: one file per page below the output folder, covers as front matter, the
// count of files written, and never plain text in the synced folder under a vault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/app_data_dir.h"
#include "support/workspace_commands.h"
#include "workspace/export/markdown_export.h"
#include "workspace/workspace_folder.h"

namespace kestry::test {
namespace {

namespace fs = std::filesystem;

class VaultIsSetUp final : public db::VaultSetup {
 public:
  bool is_set_up(const std::optional<std::string>&) override { return true; }
};

class MarkdownExport : public WorkspaceCommands {
 protected:
  Path workspace_with_pages() {
    const Path root = make_workspace();
    drop_welcome_page(root);
    auto conn = db::open_workspace_db(root.string());
    EXPECT_TRUE(conn);
    EXPECT_TRUE(conn->execute_batch(
        "INSERT INTO pages (id, title, content, cover_image, cover_width) VALUES "
        "('Plan', 'Plan', '<p>Hello <strong>there</strong></p>', NULL, NULL),"
        "('Projects/Deep/Task', 'Task', 'plain text', 'cover.png', 'restricted'),"
        "('Notes.md', 'Notes.md', 'kept', 'c.png', 'full'),"
        "('../escape', 'escape', 'no', NULL, NULL)"));
    return root;
  }
};

TEST_F(MarkdownExport, WritesEveryPageBelowTheTargetAndCountsTheFiles) {
  workspace_with_pages();
  const Path out = dir() / "out";
  EXPECT_EQ(call("export_workspace_to_markdown", Json{{"targetDir", out.string()}}), "ok 3");
  EXPECT_EQ(read_file_text(out / "Plan.md"), "Hello **there**");
  EXPECT_EQ(read_file_text(out / "Projects/Deep/Task.md"),
            "---\ncoverImage: \"cover.png\"\n---\n\nplain text");
  EXPECT_EQ(read_file_text(out / "Notes.md"),
            "---\ncoverImage: \"c.png\"\ncoverWidth: \"full\"\n---\n\nkept");
  EXPECT_FALSE(fs::exists(dir() / "escape.md"));
}

TEST_F(MarkdownExport, AFailedWriteIsNotCounted) {
  workspace_with_pages();
  const Path out = dir() / "out";
  fs::create_directories(out / "Plan.md");  // a folder where the file would go
  EXPECT_EQ(call("export_workspace_to_markdown", Json{{"targetDir", out.string()}}), "ok 2");
}

TEST_F(MarkdownExport, WithoutATargetTheVaultKeepsPlainTextOutOfTheWorkspace) {
  const Path root = workspace_with_pages();
  EXPECT_EQ(call("export_workspace_to_markdown"), "ok 3");
  EXPECT_TRUE(fs::exists(root / "Plan.md"));
  fs::remove(root / "Plan.md");

  // Under a vault (whose database the holder serves from memory) the same export goes to the
  // application data folder.
  db::install_vault_setup(std::make_shared<VaultIsSetUp>());
  EXPECT_EQ(workspace::default_markdown_export_dir(root.string()),
            config::app_data_dir() / "exports");
  EXPECT_EQ(workspace::default_markdown_export_dir(std::nullopt),
            config::app_data_dir() / "exports");
}

TEST_F(MarkdownExport, ARefusedTargetIsTheAnswer) {
  workspace_with_pages();
  EXPECT_EQ(call("export_workspace_to_markdown", Json{{"targetDir", "/etc"}}),
            std::string("error ") + workspace::kSystemFolderMessage);
}

}  // namespace
}  // namespace kestry::test
