// Workspaces and notes driven through the headless host, as a script would: the answers, the
// events, and the rows and files the commands leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/query.h"
#include "format/cover_front_matter.h"
#include "format/html_to_markdown.h"
#include "support/file_text.h"
#include "support/host_script.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

// The cover in the first test: read_note must return this text unchanged, while the mirroring run
// checks that the page's row holds a "blob_ref:" reference instead.
const std::string kImage = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";

using Script = test::HostScript;

// The cover columns stay optional so that a page without a cover reaches build_cover_front_matter
// as no value, not as empty text.
struct PageRow {
  std::string content;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
};

// Reads the pages table straight from the database file, past the host, so callers use it after
// run() has returned. A failed open records a failure and yields an empty map; ASSERT_TRUE is no
// choice here, because it can only stand in a function returning void.
std::map<std::string, PageRow> page_rows(const fs::path& root) {
  auto conn = db::Connection::open((root / ".kestry" / "kestry.db").string());
  EXPECT_TRUE(conn);
  std::map<std::string, PageRow> rows;
  if (!conn) return rows;
  auto list = db::query_list_skipping(
      *conn, "SELECT id, content, cover_image, cover_width FROM pages", {}, [](db::Row& r) {
        // Columns are read by position, so these indexes must follow the order of the SELECT list.
        std::string id = r.text(0);
        PageRow row{r.text(1), r.optional_text(2), r.optional_text(3)};
        return std::make_pair(id, row);
      });
  for (auto& [id, row] : list) rows.emplace(id, row);
  return rows;
}

// Paths come back relative to the root and sorted, since directory iteration has no fixed order
// and the tests compare whole lists.
std::vector<std::string> markdown_files(const fs::path& root) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    // Has to happen before the iterator's next increment, which would otherwise descend into the
    // folder. The entry itself is not listed either: a name with only a leading dot has no
    // extension.
    if (it->path().filename() == ".kestry") it.disable_recursion_pending();
    if (it->path().extension() == ".md") files.push_back(it->path().lexically_relative(root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The parameter says whether the test switches Markdown mirroring on. The host's data folder lies
// beside the workspace's parent folder, so markdown_files(root) never meets it.
class NotesThroughTheHost : public testing::TestWithParam<bool> {
 protected:
  test::TempDir dir_{"kestry-notes-host"};
  fs::path data() const { return dir_.path() / "data"; }
};

// Commands are only queued at first, each giving the id under which its answer is looked up once
// run() has played the script. The order of the queue is therefore the order of the story, and no
// value can be read before run().
TEST_P(NotesThroughTheHost, AWorkspaceFromCreationToATreeWithFilesInStep) {
  const bool mirroring = GetParam();
  const fs::path root = dir_.path() / "parent" / "Notes";
  Script s;
  // Asked while neither "parent" nor "Notes" has been made: a path that does not exist yet is a
  // valid answer.
  const int validated = s.cmd("validate_workspace_path", {{"path", root.string()}});
  // The spaces around the name must be trimmed, as the expected answer is the path ending in
  // "Notes".
  const int created = s.cmd("create_workspace_at_path", {{"parentDirectory", (dir_.path() / "parent").string()},
                                                        {"workspaceName", " Notes "}});
  const int initialized = s.cmd("is_workspace_initialized", {{"workspacePath", root.string()}});
  // Comes before the script's own pages are written, so that each of them is mirrored; without it
  // Welcome.md stays the only Markdown file.
  if (mirroring) s.cmd("save_settings", {{"settings", {{"markdownGenerationFrequency", "normal"}}}});
  s.cmd("read_note", {{"relativePath", "Welcome"}});
  s.cmd("create_note", {{"relativePath", "Projects"}, {"isFolder", true}});
  s.cmd("create_note", {{"relativePath", "Archive"}, {"isFolder", true}});
  s.cmd("create_note", {{"relativePath", "Projects/Plan.md"}, {"isFolder", false}});
  // Created as "Projects/Plan.md", saved as "Projects/Plan" and read with the extension again:
  // both spellings must reach one page.
  const int saved = s.cmd("save_note", {{"relativePath", "Projects/Plan"},
                                        {"content", "<h2>Plan</h2><p>Ship #release</p>"},
                                        {"metadata", {{"coverImage", kImage}, {"coverWidth", "wide"}}}});
  const int read = s.cmd("read_note", {{"relativePath", "Projects/Plan.md"}});
  s.cmd("create_note", {{"relativePath", "Ideas"}, {"isFolder", false}});
  // A body that itself opens like front matter, on a page without a cover, so the file comparison
  // at the end also covers that mix.
  s.cmd("save_note", {{"relativePath", "Ideas"}, {"content", "---\nlooks like front matter\n---\nbody"}});
  const int moved = s.cmd("rename_note", {{"oldRelativePath", "Ideas"}, {"newRelativePath", "Archive/Ideas"}});
  s.cmd("rename_note", {{"oldRelativePath", "Projects/Plan"}, {"newRelativePath", "Projects/Roadmap"}});
  s.cmd("create_note", {{"relativePath", "Scratch"}, {"isFolder", false}});
  const int deleted = s.cmd("delete_note", {{"relativePath", "Scratch"}});
  // Backslash and extension are both normalised: the mark must show up under the id
  // "Archive/Ideas".
  const int favorite = s.cmd("set_page_favorite", {{"relativePath", "Archive\\Ideas.md"}, {"isFavorite", true}});
  const int tree = s.cmd("get_workspace_tree");
  const int vault_tree = s.cmd("get_vault_tree");
  const int ranked = s.cmd("get_ranked_pages");
  const int exists = s.cmd("check_page_exists", {{"relativePath", "Projects\\Roadmap.md"}});
  s.run(data());

  EXPECT_EQ(s.value(validated), root.string());
  EXPECT_EQ(s.value(created), root.string());
  EXPECT_EQ(s.value(initialized), true);
  EXPECT_EQ(s.value(saved), nullptr);
  const Json page = s.value(read);
  EXPECT_EQ(page["content"], "<h2>Plan</h2><p>Ship #release</p>");
  EXPECT_EQ(page["coverImage"], kImage);
  EXPECT_EQ(page["coverWidth"], "wide");
  EXPECT_EQ(s.value(moved), nullptr);
  EXPECT_EQ(s.value(deleted), nullptr);
  EXPECT_EQ(s.value(favorite), nullptr);
  // A folder is an array of its name followed by its children, a page is its bare last name. Both
  // renames show here, and the deleted Scratch is gone.
  EXPECT_EQ(dump_json(s.value(tree)), R"([["Archive","Ideas"],["Projects","Roadmap"],"Welcome"])");
  EXPECT_EQ(s.value(vault_tree), s.value(tree));
  EXPECT_EQ(s.value(exists), true);
  std::map<std::string, bool> favorites;
  // Collected by id, so the check does not depend on the order of the ranking.
  for (const Json& p : s.value(ranked)) favorites[p["id"]] = p["isFavorite"];
  EXPECT_EQ(favorites, (std::map<std::string, bool>{
                           {"Archive/Ideas", true}, {"Projects/Roadmap", false}, {"Welcome", false}}));

  const auto rows = page_rows(root);
  // Folders made with isFolder have no row, which leaves Welcome, Ideas and Roadmap. The check is
  // fatal because rows.at() below would throw on a missing id.
  ASSERT_EQ(rows.size(), 3u);
  if (!mirroring) {
    EXPECT_EQ(markdown_files(root), std::vector<std::string>{"Welcome.md"});
    return;
  }
  EXPECT_EQ(markdown_files(root),
            (std::vector<std::string>{"Archive/Ideas.md", "Projects/Roadmap.md", "Welcome.md"}));
  for (const char* id : {"Archive/Ideas", "Projects/Roadmap"}) {
    const PageRow& row = rows.at(id);
    // The expected file is built from the row itself, so this holds file and database in step,
    // also after the renames, without spelling out the Markdown.
    EXPECT_EQ(test::read_file_text(root / (std::string(id) + ".md")),
              format::build_cover_front_matter(format::html_to_markdown(row.content),
                                               row.cover_image, row.cover_width))
        << id;
  }
  // read_note answered with the data URL for this same page, so the reference is resolved on
  // reading.
  EXPECT_TRUE(rows.at("Projects/Roadmap").cover_image->starts_with("blob_ref:"));
}

// Names the two runs On and Off in place of the default indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(Mirroring, NotesThroughTheHost, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// Markdown written elsewhere keeps what it says when a page is read from its file: its hard
// breaks and the code of its list items. A note opening with HTML of its own is mirrored as
// it stands.
TEST(NotesHostForeignMarkdown, AFileInTheFolderKeepsItsBreaksAndItsCode) {
  test::TempDir dir("kestry-notes-host");
  const fs::path root = dir.path() / "ws";
  Script first;
  // This run leaves the workspace and the setting in the data folder; the second script, run on
  // the same folder, sends no command to open them.
  first.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
  first.cmd("save_settings", {{"settings", {{"markdownGenerationFrequency", "normal"}}}});
  first.run(dir.path() / "data");

  // Holds both kinds of hard break, a backslash and two trailing spaces. Text in "1.  " starts at
  // column 4, so eight spaces make indented code inside the item.
  const std::string foreign =
      "Line one\\\nline two  \nline three\n\n"
      "1.  Install:\n\n        npm install\n\n"
      "    ```sh\n    make\n    ```\n\n"
      "- item\n  - nested\n       continued\n";
  // Written while no host runs, so read_note can only find this page through its file.
  test::write_file_text(root / "Imported.md", foreign);
  const std::string kept = "<!-- TODO: sort -->\n\nPress <kbd>Ctrl</kbd>\\\nand <b>go</b>";
  Script second;
  const int read = second.cmd("read_note", {{"relativePath", "Imported"}});
  second.cmd("create_note", {{"relativePath", "Kept"}, {"isFolder", false}});
  second.cmd("save_note", {{"relativePath", "Kept"}, {"content", kept}});
  const int again = second.cmd("read_note", {{"relativePath", "Kept"}});
  second.run(dir.path() / "data");

  const std::string content = second.value(read)["content"];
  EXPECT_NE(content.find("Line one\\\nline two  \nline three"), std::string::npos) << content;
  // the item's lines move with it, its code keeps its own indentation inside the item
  EXPECT_NE(content.find("1.  Install:\n\n        npm install\n\n    ```sh\n    make\n    ```"),
            std::string::npos)
      << content;
  // The nested item moves from two spaces to four, and its continuation line moves by the same
  // two, from seven to nine.
  EXPECT_NE(content.find("- item\n    - nested\n         continued"), std::string::npos) << content;
  EXPECT_EQ(second.value(again)["content"], kept);
  // The file equals the content byte for byte: no conversion to Markdown and, with no cover, no
  // front matter.
  EXPECT_EQ(test::read_file_text(root / "Kept.md"), kept);
}

TEST(NotesHostRefusals, SystemFoldersDottedNamesAndTheDataFolder) {
  test::TempDir dir("kestry-notes-host");
  const fs::path root = dir.path() / "ws";
  const std::string system = "Cannot use system or root directory as a workspace. Please select "
                             "or create a dedicated folder.";
  const std::string empty = "Workspace name cannot be empty or contain only invalid characters.";
  const std::string inside = "Pages cannot be stored inside the workspace's .kestry folder";
  Script s;
  // Pairs each refused command's id with the exact message it must give; the pairs are checked
  // together after the run.
  std::vector<std::pair<int, std::string>> expected;
  for (const char* path : {"/", "/etc", "/usr/share/notes", "/home", "/tmp", "~"})
    expected.emplace_back(s.cmd("validate_workspace_path", {{"path", path}}), system);
  // Each of these names counts as empty. ".." does not belong in this list, as it is refused with
  // the path traversal message below.
  for (const char* name : {".", "...", ".kestry", "::"})
    expected.emplace_back(s.cmd("create_workspace_at_path", {{"parentDirectory", root.string()},
                                                            {"workspaceName", name}}),
                          empty);
  expected.emplace_back(
      s.cmd("create_workspace_at_path", {{"parentDirectory", root.string()}, {"workspaceName", ".."}}),
      "Relative path traversal (..) is not permitted in workspace path");
  s.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
  expected.emplace_back(s.cmd("read_note", {{"relativePath", ".kestry/workspace.json"}}), inside);
  // The leading "./" must not hide the reserved folder from the check.
  expected.emplace_back(s.cmd("save_note", {{"relativePath", "./.kestry/kestry.db"}, {"content", ""}}), inside);
  expected.emplace_back(s.cmd("create_note", {{"relativePath", ".kestry/blobs"}, {"isFolder", true}}), inside);
  expected.emplace_back(s.cmd("delete_note", {{"relativePath", ".kestry"}}), inside);
  expected.emplace_back(s.cmd("rename_note", {{"oldRelativePath", ".kestry"}, {"newRelativePath", "x"}}), inside);
  // These three are answered, not refused: false for the question, null for the two marks. The row
  // count below shows that none of them made a page.
  const int exists = s.cmd("check_page_exists", {{"relativePath", ".kestry/workspace.json"}});
  const int access = s.cmd("record_page_access", {{"relativePath", ".kestry/workspace.json"}});
  const int favorite = s.cmd("set_page_favorite", {{"relativePath", ".kestry/workspace.json"}, {"isFavorite", true}});
  s.run(dir.path() / "data");

  for (const auto& [id, text] : expected) EXPECT_EQ(s.error(id), text) << id;
  EXPECT_EQ(s.value(exists), false);
  EXPECT_EQ(s.value(access), nullptr);
  EXPECT_EQ(s.value(favorite), nullptr);
  // The refused delete and rename aimed at the whole .kestry folder, so its files must still be
  // there.
  EXPECT_TRUE(fs::is_regular_file(root / ".kestry" / "workspace.json"));
  EXPECT_TRUE(fs::is_regular_file(root / ".kestry" / "kestry.db"));
  const auto left = page_rows(root);
  EXPECT_EQ(left.size(), 1u) << "only the new workspace's Welcome";
  EXPECT_TRUE(left.contains("Welcome"));
  EXPECT_FALSE(fs::exists(root / "kestry.md"));
}

TEST(NotesHostBootstrap, NoWorkspaceThenAnIntactOneThenAVanishedOne) {
  test::TempDir dir("kestry-notes-host");
  const fs::path data = dir.path() / "data";
  const fs::path root = dir.path() / "ws";

  Script first;
  // Asked before the script opens a workspace, to get the state of a fresh data folder.
  const int empty = first.cmd("get_bootstrap_state");
  first.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
  first.cmd("create_note", {{"relativePath", "A"}, {"isFolder", false}});
  const int intact = first.cmd("get_bootstrap_state");
  first.run(data);
  const Json none = first.value(empty);
  EXPECT_EQ(none["tree"], Json::array());
  EXPECT_EQ(none["isWorkspaceInitialized"], false);
  EXPECT_EQ(none["settings"]["workspacePath"], nullptr);
  EXPECT_EQ(none["authStatus"]["isSetup"], false);
  EXPECT_EQ(none["userProfile"], nullptr);
  EXPECT_TRUE(first.events_before(empty).empty());
  const Json ok = first.value(intact);
  EXPECT_EQ(dump_json(ok["tree"]), R"(["A","Welcome"])");
  EXPECT_EQ(ok["isWorkspaceInitialized"], true);

  // Only the workspace goes; the data folder still remembers its path, which is what the second
  // run starts from.
  fs::remove_all(root);
  Script second;
  const int vanished = second.cmd("get_bootstrap_state");
  second.run(data);
  const Json gone = second.value(vanished);
  EXPECT_EQ(gone["tree"], Json::array());
  EXPECT_EQ(gone["isWorkspaceInitialized"], false);
  // The remembered path is still reported although nothing is there, unlike the null of the first
  // start.
  EXPECT_EQ(gone["settings"]["workspacePath"], root.string());
  const auto events = second.events_before(vanished);
  // Fatal, because events[0] is read next.
  ASSERT_EQ(events.size(), 1u);
  // Compared as text, so key order counts. The path goes through dump_json to get the same quoting
  // and escaping as in the event.
  EXPECT_EQ(dump_json(events[0]),
            R"({"event":"workspace-invalidated","payload":{"exists":false,"hasKestry":false,)"
            R"("workspacePath":)" + dump_json(Json(root.string())) + "}}");
}

}  // namespace
}  // namespace kestry
