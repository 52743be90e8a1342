/*
 * Checks how Markdown files that appear in a workspace folder become rows in the pages table. Each
 * test puts files on disk, runs an indexing pass and compares the page rows and the events sent to
 * the shell. A pass only adds: an existing row keeps its content even when its file has changed.
 * Most tests run the pass directly and can check at once, while the last one starts it through a
 * command and has to wait for the row.
 */
#include "workspace/markdown_indexing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/workspace_commands.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

class MarkdownIndexing : public test::WorkspaceCommands {
 protected:
  void write(const fs::path& root, const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    test::write_file_text(root / rel, text);
  }
  // id | title | parent | cover image | cover width | content, for one page.
  std::string row(const fs::path& root, const std::string& id) {
    // In SQL, joining text with NULL gives NULL, so the nullable columns are turned into the word
    // first. A page that does not exist gives an empty string.
    auto found = rows(root,
                      "SELECT id || '|' || title || '|' || ifnull(parent_id, 'NULL') || '|' || "
                      "ifnull(cover_image, 'NULL') || '|' || cover_width || '|' || content "
                      "FROM pages WHERE id = ?",
                      {id});
    return found.empty() ? "" : found.front();
  }
  void pass(const fs::path& root) { run_markdown_indexing_pass(root.string(), h_.fakes.shell); }
};

TEST_F(MarkdownIndexing, FilesWithoutAPageGetTheirRow) {
  const fs::path root = make_workspace();
  write(root, "Projects/Plan.md", "# Plan\n\nSteps");
  // An unquoted null means no cover, and the front matter does not become part of the content.
  write(root, "Notes.md", "---\ncoverImage: null\n---\n\nBody");
  write(root, "Cover.md", "---\ncoverImage: \"pic.png\"\ncoverWidth: \"full\"\n---\nText");
  // The last byte opens a two-byte UTF-8 sequence that never ends; such a file still gets a page,
  // but with empty content.
  write(root, "Broken.md", std::string("caf\xC3", 4));
  write(root, "Twice.md.md", "repaired at the top");
  write(root, "Deep/Twice.md.md", "left alone below the top");
  write(root, ".hidden/Secret.md", "x");
  write(root, "node_modules/pkg/Readme.md", "x");
  write(root, "notes.txt", "x");
  // The link points back at the root, so a pass that followed it would find the same files again
  // under Loop.
  fs::create_directory_symlink(root, root / "Loop");

  pass(root);

  const struct {
    const char* id;
    const char* expected;
  } cases[] = {
      {"Projects/Plan", "Projects/Plan|Plan|Projects|NULL|restricted|# Plan\n\nSteps"},
      {"Notes", "Notes|Notes|NULL|NULL|restricted|Body"},
      {"Cover", "Cover|Cover|NULL|pic.png|full|Text"},
      {"Broken", "Broken|Broken|NULL|NULL|restricted|"},
      {"Twice", "Twice|Twice|NULL|NULL|restricted|repaired at the top"},
  };
  // The id is the relative path without its extension, the title is the last part and the parent
  // is the folder: "Projects/Plan" gives "Plan" under "Projects".
  for (const auto& c : cases) EXPECT_EQ(row(root, c.id), c.expected) << c.id;
  EXPECT_TRUE(fs::exists(root / "Twice.md"));
  EXPECT_FALSE(fs::exists(root / "Twice.md.md"));
  // GLOB is case-sensitive, so 'notes*' looks for the text file without matching the page "Notes".
  EXPECT_EQ(rows(root, "SELECT id FROM pages WHERE id GLOB 'Deep*' OR id GLOB '.hidden*' OR "
                       "id GLOB 'node_modules*' OR id GLOB 'notes*' OR id GLOB 'Loop*'"),
            std::vector<std::string>{});
  // Five new rows still make a single event.
  EXPECT_EQ(event_names(), std::vector<std::string>{"kestry-tree-changed"});
}

TEST_F(MarkdownIndexing, RowsAreOnlyAddedAndNothingNewSaysNothing) {
  const fs::path root = make_workspace();
  write(root, "Kept.md", "first");
  pass(root);
  ASSERT_EQ(row(root, "Kept"), "Kept|Kept|NULL|NULL|restricted|first");

  write(root, "Kept.md", "changed outside");
  const auto before = events().size();
  pass(root);
  EXPECT_EQ(row(root, "Kept"), "Kept|Kept|NULL|NULL|restricted|first");
  EXPECT_EQ(events().size(), before) << "nothing added, no event";
}

TEST_F(MarkdownIndexing, AFolderThatIsNoWorkspaceEndsThePassQuietly) {
  const fs::path plain = dir() / "plain";
  write(plain, "Stray.md", "x");
  pass(plain);
  // A folder that does not exist must end the pass as quietly as one without a data folder.
  pass(dir() / "missing");
  EXPECT_TRUE(events().empty());
  EXPECT_FALSE(fs::exists(plain / ".kestry"));
}

// The front end's readiness starts the pass for the configured workspace on the blocking pool.
TEST_F(MarkdownIndexing, TheReadyFrontEndStartsThePass) {
  const fs::path root = make_workspace();
  write(root, "Dropped.md", "from outside");
  EXPECT_EQ(call("close_splashscreen"), "ok null");
  // The command may answer before the pass has finished, so the row is polled for, at most 500
  // times 10 ms, about five seconds.
  for (int i = 0; i < 500 && row(root, "Dropped").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(row(root, "Dropped"), "Dropped|Dropped|NULL|NULL|restricted|from outside");
}

}  // namespace
}  // namespace kestry::workspace
