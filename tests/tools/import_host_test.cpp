// Imports driven through the headless host as the front end drives them: pick, inspect,
// execute, for a real Markdown export as a folder and as its ZIP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/query.h"
#include "format/cover_front_matter.h"
#include "support/file_text.h"
#include "support/host_script.h"
#include "support/png_bytes.h"
#include "support/raw_zip.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

// Imports note exports through the headless host, then checks the answers against what landed in
// the workspace. The sources are fixtures or archives built in a temp folder. Each test queues its
// commands on a HostScript, calls run once, and only then uses the numbers that cmd returned to
// look up values, errors or events. After that, table() reads pages and images straight from the
// workspace database, so the counts a command reports are compared with the rows really written.
// Inspect is queued before execute for the same source, because the two must agree on documents
// and attachments.
const fs::path kFixture = fs::path(KESTRY_FIXTURES_DIR) / "importers" / "obsidian-importer-markdown";

// Runs a two-column query on the workspace database and returns it as a map from the first column
// to the second. Rows come back sorted by key whatever order SQL gave, and for a repeated key the
// first row wins, so the first column should be unique. If the database can't be opened, the test
// is marked failed and the map is empty, which lets the caller go on to its own checks.
std::map<std::string, std::string> table(const fs::path& root, const std::string& sql) {
  auto conn = db::Connection::open((root / ".kestry" / "kestry.db").string());
  EXPECT_TRUE(conn);
  std::map<std::string, std::string> out;
  if (!conn) return out;
  for (auto& [key, value] : db::query_list_skipping(*conn, sql, {}, [](db::Row& r) {
         std::string key = r.text(0);
         return std::make_pair(key, r.text(1));
       }))
    out.emplace(key, value);
  return out;
}

// Gives the test one small export in two shapes, a folder and a ZIP of the same files, so that
// both can be held to the same counts.
class ImportThroughTheHost : public testing::Test {
 protected:
  void SetUp() override {
    source_ = dir_.path() / "export";
    fs::create_directories(source_ / "pictures");
    // Takes just the Markdown files at the top of the fixture folder. There must be five of them,
    // since gallery.md below makes the sixth document the test expects.
    for (const auto& entry : fs::directory_iterator(kFixture))
      if (entry.path().extension() == ".md") fs::copy_file(entry.path(), source_ / entry.path().filename());
    test::write_file_text(source_ / "pictures" / "flat.png", test::png_bytes({}));
    // The link is relative to the page's own folder, so the importer has to resolve it to
    // pictures/flat.png and not to a file at the export's root.
    test::write_file_text(source_ / "pictures" / "gallery.md", "# Gallery\n![](flat.png)\n");
    std::vector<test::ZipEntry> entries;
    // Entry names are relative to source_, such as "pictures/flat.png", with no leading "export/".
    // A wrapping folder would show up in the page ids and break the expected "From
    // zip/pictures/gallery".
    for (const auto& entry : fs::recursive_directory_iterator(source_))
      if (entry.is_regular_file())
        entries.push_back(test::deflated(entry.path().lexically_relative(source_).string(),
                                         test::read_file_text(entry.path())));
    // The upper-case extension is deliberate input: picking, inspecting and executing must all
    // accept it as a ZIP.
    zip_ = dir_.path() / "export.ZIP";
    test::write_file_text(zip_, test::zip_bytes(entries));
  }
  test::TempDir dir_{"kestry-import-host"};
  fs::path source_;
  fs::path zip_;
};

TEST_F(ImportThroughTheHost, FolderAndZipBecomePagesImagesAndMirrors) {
  const fs::path root = dir_.path() / "ws";
  test::HostScript s;
  // The workspace has to exist before the imports, and the settings are saved ahead of them so
  // that each import runs under the same mirror frequency.
  s.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
  s.cmd("save_settings", {{"settings", {{"markdownGenerationFrequency", "normal"}}}});
  s.fake({{"folderDialog", source_.string()}});
  const int picked = s.cmd("select_import_source", {{"platform", "Markdown"}});
  // With the folder dialog now answering null, the second pick can only get its path from the file
  // dialog, which is set to the ZIP.
  s.fake({{"folderDialog", nullptr}});
  s.fake({{"fileDialog", zip_.string()}});
  const int picked_zip = s.cmd("select_import_source", {{"platform", "markdown-folder"}});
  const int inspected = s.cmd("inspect_import_source", {{"platform", "markdown"}, {"path", source_.string()}});
  // The platform is spelled differently from call to call ("Markdown", "markdown-folder", "text",
  // "Plain Markdown"), and each spelling must lead to the same reader.
  const int inspected_zip = s.cmd("inspect_import_source", {{"platform", "text"}, {"path", zip_.string()}});
  const int executed = s.cmd("execute_import", {{"platform", "markdown"}, {"path", source_.string()}});
  // The slashes around the subfolder must be dropped: "/From zip/" has to give ids such as "From
  // zip/code".
  const int zipped = s.cmd("execute_import", {{"platform", "markdown"}, {"path", zip_.string()},
                                             {"targetSubfolder", "/From zip/"}});
  // Imports the same folder to the same place a second time, so each page id is already taken and
  // must get a suffix instead of replacing the first page.
  const int again = s.cmd("execute_import", {{"platform", "Plain Markdown"}, {"path", source_.string()},
                                            {"targetSubfolder", nullptr}});
  const int relative = s.cmd("execute_import", {{"platform", "markdown"}, {"path", "export"}});
  // The leading space makes the name unknown, as platform names are not trimmed. The quotes in the
  // expected message keep that space visible.
  const int unsupported = s.cmd("inspect_import_source", {{"platform", " markdown"}, {"path", "/x"}});
  // By now the earlier imports have been answered, so this cancels with nothing left to stop and
  // must still succeed, with a null value.
  const int cancelled = s.cmd("cancel_import");
  s.run(dir_.path() / "data");

  EXPECT_EQ(s.value(picked), source_.string());
  EXPECT_EQ(s.value(picked_zip), zip_.string());
  // Six documents are the five fixture files plus gallery.md, and the one attachment is flat.png.
  // Folder and ZIP must give the same summary.
  const Json summary = {{"total_documents", 6}, {"total_attachments", 1},
                        {"detected_folders", {"pictures"}}};
  EXPECT_EQ(s.value(inspected), summary);
  EXPECT_EQ(s.value(inspected_zip), summary);
  const Json imported = {{"total_documents", 6}, {"total_attachments", 1},
                         {"warnings", Json::array()}, {"success", true}};
  EXPECT_EQ(s.value(executed), imported);
  EXPECT_EQ(s.value(zipped), imported);
  EXPECT_EQ(s.value(again), imported);
  EXPECT_EQ(s.error(relative), "Source path must be absolute");
  EXPECT_EQ(s.error(unsupported), "Unsupported import platform: ' markdown'");
  EXPECT_EQ(s.value(cancelled), Json(nullptr));

  // Looks at the events that came ahead of the first import's answer. The list must not be empty,
  // because back() is read below.
  const std::vector<Json> events = s.events_before(executed);
  ASSERT_FALSE(events.empty());
  for (const Json& e : events) EXPECT_EQ(e["event"], "import-progress");
  EXPECT_EQ(events.back()["payload"],
            (Json{{"current_index", 6}, {"total_items", 6}, {"current_file", "Import completed"},
                  {"percentage", 100.0}}));

  // "Welcome" is left out because it is in the workspace without having been imported.
  const auto pages = table(root, "SELECT id, content FROM pages WHERE id != 'Welcome'");
  std::vector<std::string> ids;
  for (const auto& [id, content] : pages) ids.push_back(id);
  const std::vector<std::string> names = {"code", "frontmatter", "leading", "lists", "pictures/gallery", "tags"};
  std::vector<std::string> expected;
  // Builds 18 ids: six under "From zip/", six at the root, and six at the root with " (1)" from
  // the repeated import, for example "pictures/gallery (1)". They are sorted because the map hands
  // back its keys in string order.
  for (const std::string& prefix : {std::string("From zip/"), std::string()})
    for (const auto& n : names) expected.push_back(prefix + n);
  for (const auto& n : names) expected.push_back(n + " (1)");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);

  // Three imports each store flat.png as an image of its own, so there are three rows and not one
  // shared row. The data column holds a reference to the stored blob rather than the picture
  // itself.
  const auto images = table(root, "SELECT id, data FROM images");
  ASSERT_EQ(images.size(), 3u);
  for (const auto& [id, data] : images) EXPECT_TRUE(data.starts_with("blob_ref:")) << id;
  EXPECT_NE(pages.at("pictures/gallery").find("![](blob_ref:"), std::string::npos);

  // Each page has a mirror file at its id plus ".md", so "From zip/code" is at "From zip/code.md"
  // under the root. Its text must equal the stored content passed through the cover front matter
  // builder with no cover and the page's own cover width.
  const auto covers = table(root, "SELECT id, cover_width FROM pages");
  for (const auto& [id, content] : pages) {
    EXPECT_EQ(test::read_file_text(root / (id + ".md")),
              format::build_cover_front_matter(content, std::nullopt, covers.at(id)))
        << id;
  }
  // The source was flat.png, so finding flat.webp shows that the asset was written under the new
  // format's extension.
  EXPECT_TRUE(fs::exists(root / ".kestry/assets/flat.webp"));
}

// The vault and graph readers through the host: what inspect counts is what execute writes.
TEST(ImportAppExportsThroughTheHost, VaultAndGraphPagesMatchTheirCounts) {
  const fs::path fixtures = fs::path(KESTRY_FIXTURES_DIR) / "importers";
  const struct {
    const char* platform;
    const char* folder;
    uint64_t documents;
    uint64_t attachments;
    // A page that must exist, by id, with its title below. The id keeps the file name as it is,
    // while the title reads "___" as a slash and loses it at the end: "Tweet___This 1 Tiny Time
    // Managem...___" becomes "Tweet/This 1 Tiny Time Managem...".
    const char* page;
    const char* title;
    Json warnings;
  } cases[] = {
      {"Obsidian", "kepano-obsidian", 103, 1, "Templates/Genre Template", "Genre Template",
       Json::array()},
      // Among them a page whose name holds an ellipsis, which climbs nowhere.
      {"logseq", "logseq-docs", 334, 0, "pages/Tweet___This 1 Tiny Time Managem...___",
       "Tweet/This 1 Tiny Time Managem...", Json::array()},
  };
  for (const auto& c : cases) {
    // A new folder and workspace per case keep one export's pages out of the other's count.
    test::TempDir dir("kestry-import-app");
    const fs::path root = dir.path() / "ws";
    const std::string source = (fixtures / c.folder).string();
    test::HostScript s;
    s.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
    const int inspected = s.cmd("inspect_import_source", {{"platform", c.platform}, {"path", source}});
    const int executed = s.cmd("execute_import", {{"platform", c.platform}, {"path", source}});
    s.run(dir.path() / "data");

    const Json summary = s.value(inspected);
    EXPECT_EQ(summary["total_documents"], c.documents) << c.platform;
    EXPECT_EQ(summary["total_attachments"], c.attachments) << c.platform;
    const Json result = s.value(executed);
    EXPECT_EQ(result["total_documents"], summary["total_documents"]) << c.platform;
    EXPECT_EQ(result["total_attachments"], summary["total_attachments"]) << c.platform;
    EXPECT_EQ(result["warnings"], c.warnings) << c.platform;
    const auto titles = table(root, "SELECT id, title FROM pages WHERE id != 'Welcome'");
    // Each expected warning stands for one document that gave no page. Both lists are empty here,
    // so 103 and 334 pages must be stored.
    EXPECT_EQ(titles.size(), c.documents - c.warnings.size()) << c.platform;
    ASSERT_TRUE(titles.contains(c.page)) << c.platform;
    EXPECT_EQ(titles.at(c.page), c.title);
    // Ids must not carry a "./" prefix, and the applications' own settings folders must not turn
    // into pages.
    for (const auto& [id, title] : titles) {
      EXPECT_FALSE(id.starts_with("./") || id.starts_with(".obsidian") || id.starts_with("logseq/"))
          << id;
    }
  }
}

// The image a page shows: the target of its first image link.
std::string first_image(const std::string& content) {
  // Matches only links with empty alt text. The opening "![](" is four characters long, hence the
  // two fours below: in "# One\n![](a.png)" open is 6 and close is 15, so five characters from
  // position 10 give "a.png". A page without such a link gives an empty string, which fails the
  // caller's "blob_ref:" check.
  const std::size_t open = content.find("![](");
  if (open == std::string::npos) return {};
  const std::size_t close = content.find(')', open);
  return content.substr(open + 4, close - open - 4);
}

// The archive readers through the host, on exports made here: a Notion export whose two pages
// each hold an "image.png" (one of them inside the download's part archive), a Bear ZIP of two
// text bundles with the same, and a JEX made by tar, whose members all begin with "./".
TEST(ImportAppExportsThroughTheHost, ArchivePagesShowTheirOwnImagesAndMatchTheirCounts) {
  test::TempDir dir("kestry-import-archives");
  // Notion appends a 32-digit hex id to names. It must vanish from the page ids, so "One <id>.md"
  // becomes "n/One", yet still match in image links, where the space before it is written as %20.
  const std::string id = "0123456789abcdef0123456789abcdef";
  // Each picture gets its own shade, so the four files named image.png differ in their bytes and a
  // page that picked up another page's picture can be noticed.
  const std::string part = test::zip_bytes({
      test::deflated("Export/Two " + id + ".md", "# Two\n![](Two%20" + id + "/image.png)"),
      test::stored("Export/Two " + id + "/image.png", test::png_bytes({.shade = 0x20})),
  });
  const fs::path notion = dir.path() / "notion.zip";
  test::write_file_text(notion, test::zip_bytes({
      test::deflated("One " + id + ".md", "# One\n![](One%20" + id + "/image.png)"),
      test::stored("One " + id + "/image.png", test::png_bytes({.shade = 0x10})),
      test::stored("Export-1-Part-1.zip", part),
  }));
  const fs::path bear = dir.path() / "bear.zip";
  test::write_file_text(bear, test::zip_bytes({
      test::deflated("One.textbundle/text.md", "# One\n#work\n![](assets/image.png)"),
      test::stored("One.textbundle/assets/image.png", test::png_bytes({.shade = 0x30})),
      test::deflated("Two.textbundle/text.md", "# Two\n![](assets/image.png)"),
      test::stored("Two.textbundle/assets/image.png", test::png_bytes({.shade = 0x40})),
  }));
  const fs::path jex_folder = dir.path() / "jex";
  test::put_file_text(jex_folder / "a1.md", "One\n\n#todo one\n\nid: a1\ncreated_time: 2024\ntype_: 1");
  test::put_file_text(jex_folder / "b2.md", "Two\n\nid: b2\ntype_: 1");
  test::put_file_text(jex_folder / "c3.md", "Book\n\nid: c3\ntype_: 2");
  const fs::path jex = dir.path() / "x.jex";
  // Archiving "." from inside the folder is what gives the members their "./" prefix. The test
  // needs a tar command on the path, and the quotes keep paths with spaces whole.
  const std::string tar = "tar -cf '" + jex.string() + "' -C '" + jex_folder.string() + "' .";
  ASSERT_EQ(std::system(tar.c_str()), 0);

  const struct {
    const char* platform;
    fs::path source;
    const char* folder;
    // Page ids expected from this source, including its target subfolder. The part archive's file
    // name does not appear in them, and the Joplin item with type_ 2 still counts as a page.
    std::vector<std::string> pages;
  } cases[] = {
      {"Notion", notion, "n", {"n/Export/Two", "n/One"}},
      {"bear", bear, "b", {"b/One.textbundle/text", "b/Two.textbundle/text"}},
      {"Joplin", jex, "j", {"j/a1", "j/b2", "j/c3"}},
  };
  const fs::path root = dir.path() / "ws";
  test::HostScript s;
  s.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
  // Holds the inspect and execute numbers in the same order as cases, so calls[i] belongs to
  // cases[i] and calls[2] is the Joplin import.
  std::vector<std::pair<int, int>> calls;
  for (const auto& c : cases) {
    const int inspected = s.cmd("inspect_import_source", {{"platform", c.platform}, {"path", c.source.string()}});
    const int executed = s.cmd("execute_import", {{"platform", c.platform}, {"path", c.source.string()},
                                                  {"targetSubfolder", c.folder}});
    calls.emplace_back(inspected, executed);
  }
  s.run(dir.path() / "data");

  const auto pages = table(root, "SELECT id, content FROM pages WHERE id != 'Welcome'");
  std::vector<std::string> ids;
  for (const auto& [page, content] : pages) ids.push_back(page);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const Json summary = s.value(calls[i].first);
    const Json result = s.value(calls[i].second);
    EXPECT_EQ(result["total_documents"], summary["total_documents"]) << c.platform;
    EXPECT_EQ(result["total_attachments"], summary["total_attachments"]) << c.platform;
    EXPECT_EQ(result["total_documents"], c.pages.size()) << c.platform;
    EXPECT_EQ(result["warnings"], Json::array()) << c.platform;
    expected.insert(expected.end(), c.pages.begin(), c.pages.end());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);

  // Each page with a picture shows its own.
  std::set<std::string> shown;
  for (const std::string page : {"n/One", "n/Export/Two", "b/One.textbundle/text", "b/Two.textbundle/text"}) {
    const std::string image = first_image(pages.at(page));
    EXPECT_TRUE(image.starts_with("blob_ref:")) << page << ": " << pages.at(page);
    shown.insert(image);
  }
  // Four different references mean that no two pages share a picture. If both Bear pages resolved
  // to the same image.png, the set would hold only three.
  EXPECT_EQ(shown.size(), 4u);
  EXPECT_EQ(table(root, "SELECT id, data FROM images").size(), 4u);
  // Joplin's block is cut from the stored page.
  EXPECT_EQ(pages.at("j/a1"), "One\n\n#todo one");

  // The tar stream is not counted: each report is one short of its total, at 50 %.
  std::vector<Json> tar_reports;
  // Picks out the per-member reports by their percentage. It is a fixed 50 and not index over
  // total, as the pairs run 1 of 2, 2 of 3, 3 of 4. The names still have the "./" that the page
  // ids lose.
  for (const Json& e : s.events_before(calls[2].second))
    if (e["payload"]["percentage"] == 50.0) tar_reports.push_back(e["payload"]);
  ASSERT_EQ(tar_reports.size(), 3u);
  for (std::size_t i = 0; i < tar_reports.size(); ++i) {
    EXPECT_EQ(tar_reports[i]["current_index"], i + 1);
    EXPECT_EQ(tar_reports[i]["total_items"], i + 2);
    EXPECT_TRUE(tar_reports[i]["current_file"].get<std::string>().starts_with("./"));
  }
}

// Bear's backup and Notion's download as they were published.
TEST(ImportAppExportsThroughTheHost, RealBearAndNotionExportsMatchTheirCounts) {
  const fs::path fixtures = fs::path(KESTRY_FIXTURES_DIR) / "importers";
  const struct {
    const char* platform;
    fs::path source;
    uint64_t documents;
    uint64_t attachments;
  } cases[] = {
      {"bear", fixtures / "obsidian-importer-bear" / "backup.bear2bk", 6, 1},
      {"notion", fixtures / "obsidian-importer-notion" / "Notion.Test.Export.zip", 280, 0},
  };
  for (const auto& c : cases) {
    test::TempDir dir("kestry-import-real");
    const fs::path root = dir.path() / "ws";
    test::HostScript s;
    s.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
    const int inspected = s.cmd("inspect_import_source", {{"platform", c.platform}, {"path", c.source.string()}});
    const int executed = s.cmd("execute_import", {{"platform", c.platform}, {"path", c.source.string()}});
    s.run(dir.path() / "data");
    const Json summary = s.value(inspected);
    const Json result = s.value(executed);
    EXPECT_EQ(summary["total_documents"], c.documents) << c.platform;
    EXPECT_EQ(summary["total_attachments"], c.attachments) << c.platform;
    EXPECT_EQ(result["total_documents"], c.documents) << c.platform;
    EXPECT_EQ(result["total_attachments"], c.attachments) << c.platform;
    const auto pages = table(root, "SELECT id, title FROM pages WHERE id != 'Welcome'");
    // A document ends up either as a page or as a warning, so the two must add up to the total.
    // The number of warnings itself is left open, and the result is printed on failure to show
    // them.
    EXPECT_EQ(pages.size() + result["warnings"].size(), c.documents) << c.platform << result.dump();
    for (const auto& [id, title] : pages) EXPECT_FALSE(id.starts_with("./")) << id;
  }
}

}  // namespace
}  // namespace kestry
