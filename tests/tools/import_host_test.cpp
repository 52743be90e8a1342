// Imports driven through the headless host as the front end drives them: pick, inspect,
// execute, for a real Markdown export as a folder and as its ZIP.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

const fs::path kFixture = fs::path(KESTRY_FIXTURES_DIR) / "importers" / "obsidian-importer-markdown";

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

class ImportThroughTheHost : public testing::Test {
 protected:
  void SetUp() override {
    source_ = dir_.path() / "export";
    fs::create_directories(source_ / "pictures");
    for (const auto& entry : fs::directory_iterator(kFixture))
      if (entry.path().extension() == ".md") fs::copy_file(entry.path(), source_ / entry.path().filename());
    test::write_file_text(source_ / "pictures" / "flat.png", test::png_bytes({}));
    test::write_file_text(source_ / "pictures" / "gallery.md", "# Gallery\n![](flat.png)\n");
    std::vector<test::ZipEntry> entries;
    for (const auto& entry : fs::recursive_directory_iterator(source_))
      if (entry.is_regular_file())
        entries.push_back(test::deflated(entry.path().lexically_relative(source_).string(),
                                         test::read_file_text(entry.path())));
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
  s.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
  s.cmd("save_settings", {{"settings", {{"markdownGenerationFrequency", "normal"}}}});
  s.fake({{"folderDialog", source_.string()}});
  const int picked = s.cmd("select_import_source", {{"platform", "Markdown"}});
  s.fake({{"folderDialog", nullptr}});
  s.fake({{"fileDialog", zip_.string()}});
  const int picked_zip = s.cmd("select_import_source", {{"platform", "markdown-folder"}});
  const int inspected = s.cmd("inspect_import_source", {{"platform", "markdown"}, {"path", source_.string()}});
  const int inspected_zip = s.cmd("inspect_import_source", {{"platform", "text"}, {"path", zip_.string()}});
  const int executed = s.cmd("execute_import", {{"platform", "markdown"}, {"path", source_.string()}});
  const int zipped = s.cmd("execute_import", {{"platform", "markdown"}, {"path", zip_.string()},
                                             {"targetSubfolder", "/From zip/"}});
  const int again = s.cmd("execute_import", {{"platform", "Plain Markdown"}, {"path", source_.string()},
                                            {"targetSubfolder", nullptr}});
  const int relative = s.cmd("execute_import", {{"platform", "markdown"}, {"path", "export"}});
  const int unsupported = s.cmd("inspect_import_source", {{"platform", " markdown"}, {"path", "/x"}});
  const int cancelled = s.cmd("cancel_import");
  s.run(dir_.path() / "data");

  EXPECT_EQ(s.value(picked), source_.string());
  EXPECT_EQ(s.value(picked_zip), zip_.string());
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

  const std::vector<Json> events = s.events_before(executed);
  ASSERT_FALSE(events.empty());
  for (const Json& e : events) EXPECT_EQ(e["event"], "import-progress");
  EXPECT_EQ(events.back()["payload"],
            (Json{{"current_index", 6}, {"total_items", 6}, {"current_file", "Import completed"},
                  {"percentage", 100.0}}));

  const auto pages = table(root, "SELECT id, content FROM pages WHERE id != 'Welcome'");
  std::vector<std::string> ids;
  for (const auto& [id, content] : pages) ids.push_back(id);
  const std::vector<std::string> names = {"code", "frontmatter", "leading", "lists", "pictures/gallery", "tags"};
  std::vector<std::string> expected;
  for (const std::string& prefix : {std::string("From zip/"), std::string()})
    for (const auto& n : names) expected.push_back(prefix + n);
  for (const auto& n : names) expected.push_back(n + " (1)");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);

  const auto images = table(root, "SELECT id, data FROM images");
  ASSERT_EQ(images.size(), 3u);
  for (const auto& [id, data] : images) EXPECT_TRUE(data.starts_with("blob_ref:")) << id;
  EXPECT_NE(pages.at("pictures/gallery").find("![](blob_ref:"), std::string::npos);

  const auto covers = table(root, "SELECT id, cover_width FROM pages");
  for (const auto& [id, content] : pages) {
    EXPECT_EQ(test::read_file_text(root / (id + ".md")),
              format::build_cover_front_matter(content, std::nullopt, covers.at(id)))
        << id;
  }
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
    EXPECT_EQ(titles.size(), c.documents - c.warnings.size()) << c.platform;
    ASSERT_TRUE(titles.contains(c.page)) << c.platform;
    EXPECT_EQ(titles.at(c.page), c.title);
    for (const auto& [id, title] : titles) {
      EXPECT_FALSE(id.starts_with("./") || id.starts_with(".obsidian") || id.starts_with("logseq/"))
          << id;
    }
  }
}

}  // namespace
}  // namespace kestry
