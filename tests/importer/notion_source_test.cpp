// The Notion export reader: image references, the CSV tables, an export made at test time with
// its ids, page folders and an inner part archive, and the real downloads.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "importer/notion_csv.h"
#include "importer/notion_source.h"
#include "support/file_text.h"
#include "support/imported_documents.h"
#include "support/png_bytes.h"
#include "support/raw_zip.h"
#include "support/temp_dir.h"

namespace kestry::importer {
namespace {

namespace fs = std::filesystem;

// Thirty-two hex digits, lower case letters in the first half and upper case in the second, so a
// case that strips this id also shows that either letter case counts as part of one.
const std::string kId = "0123456789abcdef0123456789ABCDEF";
const std::string kOtherId = "fedcba9876543210fedcba9876543210";
const fs::path kNotionFixtures = fs::path(KESTRY_FIXTURES_DIR) / "importers" / "obsidian-importer-notion";

TEST(NotionImages, PointAtTheAssetsFolderUnderTheirIdFreePath) {
  const struct {
    std::string body;
    std::string expected;
  } cases[] = {
      {"![a](https://x.io/p.png) ![](http://x/y.gif) ![d](data:image/png;base64,AA==)",
       "![a](https://x.io/p.png) ![](http://x/y.gif) ![d](data:image/png;base64,AA==)"},
      {"![](HTTPS://x.io/p.png)", "![](assets/HTTPS://x.io/p.png)"},
      {"![cat](image.png)", "![cat](assets/image.png)"},
      {"![](Plan%20" + kId + "/image%201.png)", "![](assets/Plan/image 1.png)"},
      {"![](Plan%20" + kId + "/a%C3%A9.png)", "![](assets/Plan/a%C3%A9.png)"},
      {"![](Plan_" + kId + "\\shot " + kOtherId + ".png)", "![](assets/Plan/shot.png)"},
      {"![one\n](x.png)", "![one\n](x.png)"},
      {"text ![a](b.png) and ![c](d.png)", "text ![a](assets/b.png) and ![c](assets/d.png)"},
      {"[link](x.png) stays", "[link](x.png) stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite_notion_images(c.body), c.expected) << c.body;
}

// The first record that is not blank fixes the number of columns: with "Name,Tags" above it,
// "a,b,extra" loses its third cell and "only" gains an empty second one. Cells are trimmed, "|" is
// escaped, and a line break inside quotes becomes <br>, whether it was LF, CRLF or a lone CR. An
// unclosed quote runs to the end of the input instead of failing. Every row but the header ends in
// a space, which the comparison is exact about.
TEST(NotionCsv, RecordsBecomeMarkdownTableRows) {
  const struct {
    const char* csv;
    const char* table;
  } cases[] = {
      {"", ""},
      {"\n  \n", ""},
      {"Name,Tags\na,b\n", "| Name | Tags |\n| --- | --- | \n| a | b | \n"},
      {"Name,Tags\r\na,b,extra\r\nonly\r\n", "| Name | Tags |\n| --- | --- | \n| a | b | \n| only |  | \n"},
      {"\n\nName\n\nx\n", "| Name |\n| --- | \n| x | \n"},
      {"\xEF\xBB\xBFName\nx", "| \xEF\xBB\xBFName |\n| --- | \n| x | \n"},
      {"A,B\n\"x, y\",\"say \"\"hi\"\"\"\n", "| A | B |\n| --- | --- | \n| x, y | say \"hi\" | \n"},
      {"A,B\na|b, c \n", "| A | B |\n| --- | --- | \n| a\\|b | c | \n"},
      {"A,B\n\"line one\nline two\r\nthree\",z\nnext,row\n",
       "| A | B |\n| --- | --- | \n| line one<br>line two<br>three | z | \n| next | row | \n"},
      {"A\n\"never closed\nstill", "| A |\n| --- | \n| never closed<br>still | \n"},
      {"A\rb\r\"x\ry\"\r", "| A |\n| --- | \n| b | \n| x<br>y | \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(notion_csv_to_markdown(c.csv), c.table) << c.csv;
}

class NotionExport : public testing::Test {
 protected:
  // Writes the entries in the order given. The parse test depends on that order for its progress
  // indexes and for the order of the attachments.
  fs::path write_zip(const std::string& name, const std::vector<test::ZipEntry>& entries) {
    const fs::path path = dir_.path() / name;
    test::write_file_text(path, test::zip_bytes(entries));
    return path;
  }
  // GoogleTest builds a new fixture for each test, so archives written by one test are not seen by
  // another.
  test::TempDir dir_{"kestry-notion"};
};

// Two pages each with their own "image.png", a database with a multi-line cell, the pages of an
// inner part archive, and what the reader passes over.
TEST_F(NotionExport, PagesDatabasesAndAttachmentsLoseTheirIds) {
  // The two pages join name and id differently, one with a space and the other with an underscore.
  // Both have to come out as the bare name.
  const std::string plan = "Plan " + kId;
  const std::string other = "Other_" + kOtherId;
  const std::string red = test::png_bytes({.shade = 0x10});
  const std::string blue = test::png_bytes({.shade = 0xE0});
  // The part repeats the outer layout, a page and the folder of its pictures, below a top folder
  // of its own. That folder stays in the document path and the attachment name but does not show
  // up in the rewritten link.
  const std::string inner = test::zip_bytes({
      test::deflated("Export-x/Inner " + kOtherId + ".md", "# Inner\n![](Inner%20" + kOtherId + "/pic.png)"),
      test::stored("Export-x/Inner " + kOtherId + "/pic.png", red),
  });
  // A zip that lies in a page folder and is not named like an export part. It is reported as an
  // entry, but its hidden.md must not turn up among the documents.
  const std::string user_zip = test::zip_bytes({test::stored("hidden.md", "# Not imported")});
  const fs::path zip = write_zip("export.zip", {
      test::stored(plan + "/", ""),
      test::deflated(plan + ".md", "# Plan\n![](Plan%20" + kId + "/image.png)\n"),
      test::stored(plan + "/image.png", red),
      test::stored(plan + "/notes.zip", user_zip),
      test::deflated(other + ".md", "---\ntitle: From Front\n---\n# Heading\n![pic](Other_" +
                                        kOtherId + "/image.png) ![w](https://x.io/a.png)"),
      test::stored(other + "/image.png", blue),
      test::deflated("Tasks " + kId + ".csv", "\xEF\xBB\xBFName,Notes\nWrite,\"two\nlines\"\n"),
      test::stored("Export-x-Part-1.zip", inner),
      test::stored("__MACOSX/._Plan.md", "x"),
      test::stored(plan + "/.hidden.md", "x"),
      test::stored("page.html", "<p>"),
  });

  const NotionImporter reader;
  std::vector<ImportProgress> reports;
  auto parsed = reader.parse(zip.string(), [&](ImportProgress p) { reports.push_back(p); });
  ASSERT_TRUE(parsed) << parsed.error().message;
  // A set, because this check is about which pages arrive and not about their order.
  std::set<std::string> paths;
  for (const auto& doc : parsed->documents) paths.insert(doc.relative_path);
  EXPECT_EQ(paths, (std::set<std::string>{"Plan.md", "Other.md", "Tasks.md", "Export-x/Inner.md"}));

  const ImportedDocument* plan_doc = test::find_document(*parsed, "Plan.md");
  ASSERT_TRUE(plan_doc);
  EXPECT_EQ(plan_doc->title, "Plan");
  EXPECT_EQ(plan_doc->content, "# Plan\n![](assets/Plan/image.png)\n");
  const ImportedDocument* other_doc = test::find_document(*parsed, "Other.md");
  ASSERT_TRUE(other_doc);
  // The title in the front matter wins over the "# Heading" in the body, and the front matter
  // block itself is gone from the content.
  EXPECT_EQ(other_doc->title, "From Front");
  EXPECT_EQ(other_doc->content, "# Heading\n![pic](assets/Other/image.png) ![w](https://x.io/a.png)");
  const ImportedDocument* tasks = test::find_document(*parsed, "Tasks.md");
  ASSERT_TRUE(tasks);
  EXPECT_EQ(tasks->title, "Tasks");
  // The byte order mark in front of "Name" is gone here, although notion_csv_to_markdown keeps it
  // when called directly. The reader therefore has to drop it before the conversion.
  EXPECT_EQ(tasks->content, "| Name | Notes |\n| --- | --- | \n| Write | two<br>lines | \n");
  EXPECT_EQ(test::find_document(*parsed, "Export-x/Inner.md")->content,
            "# Inner\n![](assets/Inner/pic.png)");

  std::vector<std::string> names;
  // The attachments of the whole import hang on the first document, and the loop below checks that
  // the others carry none. front() is reached only after the assertions above have found
  // documents.
  for (const auto& a : parsed->documents.front().attachments) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Plan/image.png", "Other/image.png", "Export-x/Inner/pic.png"}));
  for (std::size_t i = 1; i < parsed->documents.size(); ++i)
    EXPECT_TRUE(parsed->documents[i].attachments.empty());
  EXPECT_TRUE(parsed->notices.empty());

  // Eight outer entries are reported (not the folder, "__MACOSX" or the hidden page), the part's
  // two among them as it is read, its entries added to the total.
  ASSERT_EQ(reports.size(), 10u);
  EXPECT_EQ(reports[0].current_file, "Plan.md");
  // Skipped entries still use up an index: the folder entry "Plan .../" is number 1, so the first
  // report, for Plan.md, already carries 2.
  EXPECT_EQ(reports[0].current_index, 2u);
  EXPECT_EQ(reports[0].total_items, 11u);
  EXPECT_EQ(reports[6].current_file, "Export-x-Part-1.zip");
  EXPECT_EQ(reports[7].current_file, "Export-x/Inner.md");
  EXPECT_EQ(reports[7].current_index, 9u);
  // The part is entry 8 of 11. Its two entries follow as 9 and 10 and raise the total to 11 + 2 =
  // 13.
  EXPECT_EQ(reports[7].total_items, 13u);
  EXPECT_EQ(reports[9].current_file, "page.html");
  // page.html was entry 11 of the outer archive and is now 11 + 2 = 13 of 13, which gives exactly
  // 100 percent even though skipped entries were never reported.
  EXPECT_EQ(reports[9].percentage, 100.0f);

  auto summary = reader.scan(zip.string());
  ASSERT_TRUE(summary) << summary.error().message;
  // A scan has to promise what a parse delivers, the contents of the inner part included.
  EXPECT_EQ(summary->total_documents, parsed->documents.size());
  EXPECT_EQ(summary->total_attachments, names.size());
  // The folders come back sorted and without ids. "Export-x" exists only inside the part archive,
  // so the scan has to open that as well.
  EXPECT_EQ(summary->detected_folders,
            (std::vector<std::string>{"Export-x", "Export-x/Inner", "Other", "Plan"}));
}

TEST_F(NotionExport, APartOverTheTotalCapIsPassedOverWithANotice) {
  // The 4096 bytes are stored uncompressed, so the part archive itself is larger than the 2048
  // allowed in all, whatever Top.md has used before it.
  const std::string inner = test::zip_bytes({test::stored("Export/In.md", std::string(4096, 'x'))});
  const fs::path zip = write_zip("big.zip", {test::stored("Top.md", "# Top"),
                                             test::stored("Export-1-Part-1.zip", inner)});
  const NotionImporter reader({.note_bytes = 1024, .attachment_bytes = 1024, .total_bytes = 2048});
  auto parsed = reader.parse(zip.string(), [](ImportProgress) {});
  ASSERT_TRUE(parsed) << parsed.error().message;
  ASSERT_EQ(parsed->documents.size(), 1u);
  ASSERT_EQ(parsed->notices.size(), 1u);
  // The number in the notice is the configured cap, not the smaller amount still left once Top.md
  // has been read.
  EXPECT_EQ(parsed->notices[0],
            "Skipping archive larger than what is left of 2048 bytes in all: Export-1-Part-1.zip");
}

TEST_F(NotionExport, FailuresNameTheArchive) {
  test::write_file_text(dir_.path() / "not.zip", "plain text");
  const NotionImporter reader;
  // Only the start of each message is compared, since the text after the colon gives the cause and
  // is not fixed here. Scan and parse must fail with the same start.
  const struct {
    fs::path path;
    std::string error;
  } cases[] = {
      {dir_.path() / "missing.zip", "Selected Notion archive file does not exist"},
      {dir_.path() / "not.zip", "Failed to read Notion .zip archive: "},
  };
  for (const auto& c : cases) {
    auto scanned = reader.scan(c.path.string());
    auto parsed = reader.parse(c.path.string(), [](ImportProgress) {});
    ASSERT_FALSE(scanned);
    ASSERT_FALSE(parsed);
    EXPECT_TRUE(scanned.error().message.starts_with(c.error)) << scanned.error().message;
    EXPECT_TRUE(parsed.error().message.starts_with(c.error)) << parsed.error().message;
  }
}

// Notion's own downloads: the Markdown & CSV export inside its part archive, and an HTML export,
// which holds nothing but pictures the reader takes, so nothing is imported.
TEST(NotionDownloads, ImportThroughTheirPartArchive) {
  const NotionImporter reader;
  const fs::path markdown = kNotionFixtures / "Notion.Test.Export.zip";
  auto parsed = reader.parse(markdown.string(), [](ImportProgress) {});
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->documents.size(), 280u);
  // Only the "_all" copy of a database keeps its id: the id does not end that name.
  for (const auto& doc : parsed->documents) {
    if (doc.relative_path.ends_with("_all.md")) continue;
    // The search covers the whole relative path, so an id left in a folder name fails the test
    // just like one in a file name.
    EXPECT_EQ(doc.relative_path.find("152bb52ee2b5"), std::string::npos) << doc.relative_path;
  }
  const ImportedDocument* habits =
      test::find_document(*parsed, "Export-d2b14fbf-86de-4508-a1b2-6515ff8d7aab/Habit Tracker.md");
  ASSERT_TRUE(habits);
  // A leading "| " shows that this page was built from a CSV table and not from a Markdown page of
  // the same name.
  EXPECT_TRUE(habits->content.starts_with("| ")) << habits->content.substr(0, 80);
  auto summary = reader.scan(markdown.string());
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->total_documents, 280u);

  // An archive without any page is a successful parse with an empty list, not an error.
  auto html = reader.parse((kNotionFixtures / "notion-testspace.zip").string(), [](ImportProgress) {});
  ASSERT_TRUE(html) << html.error().message;
  EXPECT_TRUE(html->documents.empty());
}

}  // namespace
}  // namespace kestry::importer
