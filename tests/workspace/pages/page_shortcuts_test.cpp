// The page commands that answer quietly without a workspace: opening, existence, recent pages, the ranked list,
// access counts and favourites.
#include "workspace/pages/page_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/page_id.h"
#include "support/workspace_commands.h"
#include "workspace/welcome_page.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// Runs the page commands by name with JSON arguments and compares the reply text: "ok" plus a JSON
// value, or "error" plus a message. Each test gets its own workspace, and the rows helper looks
// past the commands into its database to see what they stored. Several tests put files straight on
// disk, so that a command meets a page without a row. Other checks count emitted events and synced
// operations, which shows which commands work silently.
class PageShortcuts : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("pages");
    // With the Welcome page gone, the tests can compare whole row lists and trees, and can put a
    // Welcome file of their own in place.
    drop_welcome_page(root_);
  }
  std::string exists(const std::string& path) {
    return call("check_page_exists", Json{{"relativePath", path}});
  }
  std::string access(const std::string& path) {
    return call("record_page_access", Json{{"relativePath", path}});
  }
  // One text per page: id, access count, edit count, and 1 or 0 for whether an access time is set.
  // "Known:1:1:1" is a page saved once and opened once.
  Rows counted() {
    return rows(root_, "SELECT id || ':' || access_count || ':' || edit_count || ':' || "
                       "(last_accessed_at IS NOT NULL) FROM pages ORDER BY id");
  }
  fs::path root_;
};

// Clearing the configured path after SetUp leaves the directory on disk but no workspace selected.
// That state is no error: each command gives its empty value and no event goes out.
TEST_F(PageShortcuts, WithoutAWorkspaceEverythingIsEmpty) {
  (void)config::update_app_config([](config::AppConfig& c) { c.workspace_path.reset(); });
  EXPECT_EQ(call("read_note", Json{{"relativePath", "a"}}), "ok null");
  EXPECT_EQ(exists("a"), "ok false");
  EXPECT_EQ(call("verify_recent_pages", Json{{"pageIds", {"a"}}}), "ok []");
  EXPECT_EQ(call("get_ranked_pages"), "ok []");
  EXPECT_EQ(access("a"), "ok null");
  EXPECT_EQ(call("sync_page_favorites", Json{{"favorites", Json::array()}}), "ok null");
  EXPECT_TRUE(events().empty());
}

TEST_F(PageShortcuts, ReadingFromAVanishedWorkspaceSaysSoEveryTime) {
  // The path stays configured while its directory is gone, which is a different state from having
  // no workspace: here read_note must fail.
  fs::remove_all(root_);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(call("read_note", Json{{"relativePath", "a"}}),
              "error Workspace directory or .kestry does not exist on disk");
  }
  // One event per failed read, so the second failure is announced again and not swallowed as a
  // repeat.
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(dump_json(events()[1].payload),
            R"({"exists":false,"hasKestry":false,"workspacePath":)" +
                dump_json(Json(root_.string())) + "}");
  EXPECT_EQ(exists("a"), "ok false") << "the other commands stay quiet";
  EXPECT_EQ(events().size(), 2u);
}

TEST_F(PageShortcuts, ReadingTurnsAWelcomeFileIntoAPage) {
  test::write_file_text(root_ / "Welcome.md", std::string(workspace::welcome_page_markdown()));
  const Json page = value("read_note", Json{{"relativePath", "Welcome.md"}});
  EXPECT_TRUE(page["content"].get<std::string>().starts_with(
      "# Welcome to Kestry: Your Interactive Crash Course 🎓\n"));
  EXPECT_EQ(page["coverWidth"], "restricted");
  // Reading a page is not counted as an access; record_page_access is the command that sets the
  // time.
  EXPECT_EQ(page["lastAccessedAt"], nullptr);
  // The tree lists the page by its id, without the .md of the file it came from.
  EXPECT_EQ(call("get_workspace_tree"), R"(ok ["Welcome"])");
}

TEST_F(PageShortcuts, ExistenceByRowOrFile) {
  ASSERT_EQ(call("save_note", Json{{"relativePath", "Notes/Idea"}, {"content", "x"}}), "ok null");
  fs::create_directories(root_ / "Folder");
  test::write_file_text(root_ / "Bare", "");
  test::write_file_text(root_ / "Welcome.md", "made outside");
  // The backslash and the extension are both normalised away before the lookup, which finds the
  // row Notes/Idea.
  EXPECT_EQ(exists("Notes\\Idea.md"), "ok true");
  EXPECT_EQ(exists("Welcome"), "ok true") << "a file without a row";
  EXPECT_EQ(exists("Bare"), "ok true") << "a file without an extension";
  // A directory shares the name space with pages but is not one, so a plain existence test on the
  // path would not be enough.
  EXPECT_EQ(exists("Folder"), "ok false");
  // Paths that are nothing but separators or blanks name no page; they must not resolve to the
  // workspace directory itself.
  EXPECT_EQ(exists("///"), "ok false");
  EXPECT_EQ(exists("   "), "ok false");
  EXPECT_EQ(exists(".kestry/workspace.json"), "ok false");
  EXPECT_EQ(exists(".kestry/kestry.db"), "ok false");

  // The three spellings of Welcome come down to one id, which is reported once. The missing page
  // and the data folder entry drop out, and the rest keep the order they were asked in.
  EXPECT_EQ(call("verify_recent_pages", Json{{"pageIds", {"Welcome", "Welcome.md", "/Welcome/",
                                                          "gone", ".kestry/kestry.db", "Notes/Idea"}}}),
            R"(ok ["Welcome","Notes/Idea"])");
  EXPECT_EQ(call("verify_recent_pages", Json{{"pageIds", Json::array()}}), "ok []");
}

TEST_F(PageShortcuts, AccessCounting) {
  ASSERT_EQ(call("save_note", Json{{"relativePath", "Known"}, {"content", "x"}}), "ok null");
  // These four calls name no page, yet they answer like a counted access. The check below shows
  // that they neither touch Known nor create rows.
  EXPECT_EQ(access("__home__"), "ok null");
  EXPECT_EQ(access("__blank__7"), "ok null");
  EXPECT_EQ(access(".kestry/workspace"), "ok null");
  EXPECT_EQ(access("nowhere"), "ok null");
  // The save accounts for the edit count of 1; the access count and access time are still unset.
  EXPECT_EQ(counted(), Rows{"Known:0:1:0"});
  EXPECT_EQ(access("Known.md"), "ok null");
  EXPECT_EQ(access("__home__x"), "ok null");
  EXPECT_EQ(counted(), Rows{"Known:1:1:1"});

  fs::create_directories(root_ / "Projects");
  test::write_file_text(root_ / "Projects" / "Plan.md", "---\ncoverImage: \"c.png\"\n---\n\nPlan body");
  // An access to a file without a row brings the page in first and then counts it: access 1, edits
  // 0, with the cover image taken from the front matter.
  EXPECT_EQ(access("Projects/Plan"), "ok null");
  EXPECT_EQ(rows(root_, "SELECT title || '|' || parent_id || '|' || content || '|' || cover_image "
                        "|| '|' || cover_width || '|' || access_count || '|' || edit_count FROM "
                        "pages WHERE id = 'Projects/Plan'"),
            Rows{"Plan|Projects|Plan body|c.png|restricted|1|0"});
  // Neither the counting nor the row made for Projects/Plan is handed to sync, which leaves the
  // single save of Known.
  EXPECT_TRUE(op_kinds().size() == 1u) << "only the save was synced";
}

TEST_F(PageShortcuts, FavouritesAreReplacedInOneGo) {
  for (const char* id : {"x", "y", "z", "a\\b"})
    ASSERT_EQ(call("save_note", Json{{"relativePath", id}, {"content", "c"}}), "ok null");
  const auto favourites = [&] {
    return rows(root_, "SELECT id FROM pages WHERE is_favorite = 1 ORDER BY id");
  };
  // Favourites go through the same path clean-up as other ids: "x.md" loses its extension, " y/ "
  // its blanks and its slash.
  ASSERT_EQ(call("sync_page_favorites", Json{{"favorites", {"x.md", " y/ "}}}), "ok null");
  EXPECT_EQ(favourites(), (Rows{"x", "y"}));
  // The list replaces the earlier one, so x and y lose their flags without being named.
  ASSERT_EQ(call("sync_page_favorites", Json{{"favorites", {"a\\b"}}}), "ok null");
  EXPECT_EQ(favourites(), Rows{"a/b"}) << "a backslash separates, in the save as here";
  // An empty list is a real value that clears every favourite, not a request to leave them alone.
  ASSERT_EQ(call("sync_page_favorites", Json{{"favorites", Json::array()}}), "ok null");
  EXPECT_TRUE(favourites().empty());
}

TEST_F(PageShortcuts, RankedPagesThroughTheCommand) {
  ASSERT_EQ(call("save_note", Json{{"relativePath", "Board"},
                                   {"content", R"({"viewMode":"kanban","columns":[]})"}}),
            "ok null");
  ASSERT_EQ(call("save_note", Json{{"relativePath", "Note"}, {"content", "# Hi"}}), "ok null");
  // Both pages were saved a moment ago and once each, so the favourite bonus puts Note ahead of
  // Board.
  const Json list = value("get_ranked_pages", Json{{"favorites", {"Note"}}, {"limit", 5}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], "Note");
  EXPECT_EQ(list[0]["isFavorite"], true);
  EXPECT_EQ(list[1]["pageType"], "kanban");
  // An empty column list leaves no names to show, so the preview falls back to the fixed text.
  EXPECT_EQ(list[1]["snippet"], "Kanban Board");
  EXPECT_EQ(value("get_ranked_pages", Json{{"favorites", {"Note"}}, {"excludeFavorites", true}}).size(),
            1u);
}

TEST_F(PageShortcuts, NoPageIsReadFromTheDataFolder) {
  EXPECT_EQ(call("read_note", Json{{"relativePath", ".kestry/workspace.json"}}),
            std::string("error ") + db::kDataFolderPageMessage);
  // The leading "./" and the missing .md must not hide the data folder from the check.
  EXPECT_EQ(call("read_note", Json{{"relativePath", "./.kestry/workspace"}}),
            std::string("error ") + db::kDataFolderPageMessage);
  // A refused read must not leave a page row made from the data folder's file.
  EXPECT_TRUE(rows(root_, "SELECT id FROM pages").empty());
}

}  // namespace
}  // namespace kestry::workspace::pages
