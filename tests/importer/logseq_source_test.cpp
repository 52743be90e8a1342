// The Logseq graph reader: property values and lists, the leading property block, what the
// graph walk passes over, and a real graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "importer/logseq_source.h"
#include "support/file_text.h"
#include "support/imported_documents.h"
#include "support/temp_dir.h"

namespace kestry::importer {
namespace {

namespace fs = std::filesystem;

// The key decides the shape: tags, alias and aliases give lists, and the other keys here give a
// single value. Whole numbers become integers, so "007" is 7, but "1.5" stays text, and so does a
// number too long for 64 bits.
TEST(LogseqValues, AreListsBooleansIntegersOrStrings) {
  const struct {
    const char* key;
    const char* value;
    // A braced Json{"p"} is a list of one, which differs from the plain string "p". Lists split at
    // commas alone, so "#one #two" is one item, and items left empty once their marks are gone are
    // dropped.
    Json expected;
  } cases[] = {
      {"status", "TRUE", true},
      {"status", "faLse", false},
      {"n", "007", 7},
      {"n", "-12", -12},
      {"n", "+5", 5},
      {"n", "1.5", "1.5"},
      {"n", "", ""},
      {"n", "-", "-"},
      {"n", "99999999999999999999", "99999999999999999999"},
      {"tags", "[[a]], #b, c", Json{"a", "b", "c"}},
      {"tags", " , [[]], ,", Json::array()},
      {"tags", "#one #two", Json{"one #two"}},
      {"alias", "#[[x]]", Json{"[[x"}},  // "]]" goes, then "#", and the "[[" stays
      {"aliases", "[[[[p]]]]", Json{"p"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(logseq_value(c.key, c.value), c.expected) << c.key << ":: " << c.value;
}

TEST(LogseqProperties, LeadingBlockOnly) {
  // A property may sit behind a bullet dash, as in "- type:: book". Keys are lower-cased, so
  // "TAGS" replaces the value of "Tags", and the first "::" divides: "k :: v :: w" gives "v :: w".
  // The first line that is not a property ends the block, after which "key:: stays" is content.
  // The content loses outer blank space and its carriage returns.
  const struct {
    const char* body;
    Json properties;
    const char* content;
  } cases[] = {
      {"title:: My Page\ntags:: [[a]], #b, c\n\n- first bullet\n- more",
       {{"tags", {"a", "b", "c"}}, {"title", "My Page"}}, "- first bullet\n- more"},
      {"- type:: book\n- text", {{"type", "book"}}, "- text"},
      {"Tags:: x\nTAGS:: y, z\n", {{"tags", {"y", "z"}}}, ""},
      {"  \nplain line\nkey:: stays\n", Json::object(), "plain line\nkey:: stays"},
      {"a:: 1\r\n\r\n  indented\r\nnext\r\n", {{"a", 1}}, "indented\nnext"},
      {"k :: v :: w\n", {{"k", "v :: w"}}, ""},
  };
  for (const auto& c : cases) {
    const LogseqPage page = read_logseq_properties(c.body);
    Json properties = Json::object();
    // Gathered into one object so that the comparison does not depend on the order of the
    // properties.
    for (const auto& [key, value] : page.properties) properties[key] = value;
    EXPECT_EQ(properties, c.properties) << c.body;
    EXPECT_EQ(page.content, c.content) << c.body;
  }
}

// Holds a fresh folder for each test to build a graph in.
class LogseqGraph : public testing::Test {
 protected:
  test::TempDir dir_{"kestry-logseq"};
};

// The graph folder is named like Logseq's own settings folder inside it, which is passed over;
// the graph itself is not.
TEST_F(LogseqGraph, ImportsPagesAndJournalsPassingOverLogseqsOwnFolders) {
  const fs::path root = dir_.path() / "Logseq";
  // This page has a title in its front matter and another as a property. The front matter wins in
  // both the title and the metadata, while the type, given just as a property, is added beside it.
  test::put_file_text(root / "pages/Book.md",
      "---\ntitle: From Front\n---\ntitle:: From Property\ntype:: book\n- # Not a heading");
  test::put_file_text(root / "pages/Only Props.md", "alias:: op\nrank:: 3\n");
  test::put_file_text(root / "pages/Plan.org", "#+TITLE: plan\n* heading");
  test::put_file_text(root / "journals/2024_01_15.md", "- went out\r\n- came back\r\n");
  test::put_file_text(root / "assets/pic.png", "png");
  test::put_file_text(root / "logseq/config.edn", "{}");
  // Backups repeat real pages, so reading them would import Book twice. The same goes for a bak
  // folder inside pages, below.
  test::put_file_text(root / "logseq/bak/pages/Book.md", "no");
  test::put_file_text(root / "logseq/.recycle/x.md", "no");
  test::put_file_text(root / "pages/bak/old.md", "no");
  test::put_file_text(root / ".git/HEAD.md", "no");

  auto summary = LogseqImporter().scan(root.string());
  ASSERT_TRUE(summary) << summary.message();
  // Book, Only Props, Plan.org and the journal. An Org file counts as a page.
  EXPECT_EQ(summary->total_documents, 4u);
  EXPECT_EQ(summary->total_attachments, 1u);
  EXPECT_EQ(summary->detected_folders, (std::vector<std::string>{"assets", "journals", "pages"}));

  auto parsed = LogseqImporter().parse(root.string(), [](ImportProgress) {});
  ASSERT_TRUE(parsed) << parsed.message();
  ASSERT_EQ(parsed->documents.size(), 4u);
  // The picture belongs to the graph and to no single page, so it is handed over with the first
  // document.
  ASSERT_EQ(parsed->documents[0].attachments.size(), 1u);
  EXPECT_EQ(parsed->documents[0].attachments[0].name, "assets/pic.png");

  const ImportedDocument* book = test::find_document(*parsed, "pages/Book.md");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->title, "From Front");
  // The front matter and the property lines are both gone. The "#" behind a bullet is part of the
  // outline and does not become the title.
  EXPECT_EQ(book->content, "- # Not a heading");
  EXPECT_EQ(book->metadata.at("title"), "From Front");
  EXPECT_EQ(book->metadata.at("type"), "book");
  const ImportedDocument* props = test::find_document(*parsed, "pages/Only Props.md");
  ASSERT_NE(props, nullptr);
  // A page of nothing but properties is still imported, with an empty body and its file name as
  // title.
  EXPECT_EQ(props->content, "");
  EXPECT_EQ(props->title, "Only Props");
  EXPECT_EQ(props->metadata.at("alias"), (Json{"op"}));
  // The value arrives as a number, so it compares equal to 3 and not to "3".
  EXPECT_EQ(props->metadata.at("rank"), 3);
  const ImportedDocument* journal = test::find_document(*parsed, "journals/2024_01_15.md");
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(journal->title, "2024_01_15");
  // Line ends become plain newlines and the last one is dropped.
  EXPECT_EQ(journal->content, "- went out\n- came back");
  ASSERT_NE(test::find_document(*parsed, "pages/Plan.org"), nullptr);
}

TEST_F(LogseqGraph, AcceptsOnlyAFolder) {
  test::put_file_text(dir_.path() / "graph.md", "x");
  // A file and a missing path get the same answer.
  for (const fs::path& path : {dir_.path() / "graph.md", dir_.path() / "missing"}) {
    auto summary = LogseqImporter().scan(path.string());
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.message(), "Selected Logseq directory does not exist or is not a folder");
  }
}

TEST(LogseqRealGraph, ImportsPagesAndJournalsWithoutBackups) {
  const fs::path root = fs::path(KESTRY_FIXTURES_DIR) / "importers" / "logseq-docs";
  auto summary = LogseqImporter().scan(root.string());
  ASSERT_TRUE(summary) << summary.message();
  // The counts belong to the fixture folder and change with it.
  EXPECT_EQ(summary->total_documents, 334u);
  EXPECT_EQ(summary->total_attachments, 0u);
  EXPECT_EQ(summary->detected_folders, (std::vector<std::string>{"journals", "pages"}));
  auto parsed = LogseqImporter().parse(root.string(), [](ImportProgress) {});
  ASSERT_TRUE(parsed) << parsed.message();
  ASSERT_EQ(parsed->documents.size(), 334u);
  const ImportedDocument* queries = test::find_document(*parsed, "pages/Advanced Queries.md");
  ASSERT_NE(queries, nullptr);
  EXPECT_EQ(queries->title, "Advanced Queries");
  // The brackets stay because type is not one of the list keys; in tags they would be stripped.
  EXPECT_EQ(queries->metadata.at("type"), "[[Feature]]");
  EXPECT_EQ(queries->metadata.at("platforms"), "[[All Platforms]]");
  EXPECT_TRUE(queries->content.starts_with("- ## Intro")) << queries->content.substr(0, 40);
  // Checks paths as well as counts, since a page from Logseq's own folder could stand in for a
  // missing one and leave the total right.
  for (const auto& doc : parsed->documents)
    EXPECT_FALSE(doc.relative_path.starts_with("logseq/")) << doc.relative_path;
}

}  // namespace
}  // namespace kestry::importer
