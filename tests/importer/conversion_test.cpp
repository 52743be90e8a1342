// The shared conversion of imported notes: front matter, the title rule and Notion's name ids.
#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "importer/front_matter.h"
#include "importer/notion_names.h"
#include "importer/title_rule.h"

namespace kestry::importer {
namespace {

// One input with the two halves expected of it. Metadata is compared as dumped text, so the type
// of a value counts as well as its content: 42 and "42" differ.
struct FrontMatterCase {
  std::string text;
  std::string metadata;  // the map as compact JSON
  std::string body;
};

TEST(FrontMatter, ReadsKeysListsAndTypedValues) {
  // A key with neither a value nor list items leaves no entry, and a repeated key keeps its last
  // value. The closing dashes end the block even with text behind them: "---tail" puts "tail" into
  // the body and keeps the blank lines after it, while a bare closing line also takes the blank
  // lines that follow. A block that is not closed, or that has text before it, leaves the whole
  // input as body.
  const FrontMatterCase cases[] = {
      {"---\ntitle: Plan\ntags:\n  - one\n  - \"two\"\n---\nBody", R"({"tags":["one","two"],"title":"Plan"})", "Body"},
      {"---\ntags:\nnext: x\n---\n", R"({"next":"x"})", ""},
      {"---\na: []\nb: [x, , 'y', \"z\"]\n---\n", R"({"a":[],"b":["x","y","z"]})", ""},
      {"---\nn: 42\np: +7\nf: 1.5\nt: TRUE\ns: -\ni: inf\nq: 'word'\nbig: 99999999999999999999\n---\n",
       R"({"big":1e+20,"f":1.5,"i":null,"n":42,"p":7,"q":"word","s":"-","t":true})", ""},
      {"---\n# comment\nno colon here\nk: v: w\n---\n", R"({"k":"v: w"})", ""},
      {"---\nk: 1\nk: 2\n---\n", R"({"k":2})", ""},
      {"---\ntitle: x\n---tail\n\r\n\nBody", R"({"title":"x"})", "tail\n\r\n\nBody"},
      {"---\ntitle: x\n---\r\n\nBody", R"({"title":"x"})", "Body"},
      {"  \n---\ntitle: x\n---\nB", R"({"title":"x"})", "B"},
      {"---\ntitle: never closed\n", "{}", "---\ntitle: never closed\n"},
      {"text\n---\ntitle: x\n---\n", "{}", "text\n---\ntitle: x\n---\n"},
  };
  for (const auto& c : cases) {
    const FrontMatter front = parse_frontmatter(c.text);
    Json metadata = Json::object();
    // The pairs go into one Json object because the expected text lists keys alphabetically,
    // whatever their order in the note.
    for (const auto& [key, value] : front.metadata) metadata[key] = value;
    EXPECT_EQ(dump_json(metadata), c.metadata) << c.text;
    EXPECT_EQ(front.body, c.body) << c.text;
  }
}

TEST(TitleRule, PrefersFrontMatterThenFirstHeadingThenStem) {
  struct Case {
    std::string text;
    std::string file_name;
    std::string title;
  };
  // A text title wins even when empty, but the number 42 does not count as a title. A heading
  // counts when it is the first line with any text, has one "#" and is not blank. The stem loses
  // its last extension alone, so "archive.tar.md" gives "archive.tar".
  const Case cases[] = {
      {"---\ntitle: From Front\n---\n# Heading", "n.md", "From Front"},
      {"---\ntitle: \"\"\n---\n# Heading", "n.md", ""},
      {"---\ntitle: 42\n---\n# Heading", "n.md", "Heading"},
      {"\n  \n#   Spaced   \nmore", "n.md", "Spaced"},
      {"## Second level\n# Later", "note.md", "note"},
      {"plain\n# Later", "note.md", "note"},
      {"#\n", "note.md", "note"},
      {"# ", "note.md", "note"},
      {"", "archive.tar.md", "archive.tar"},
      {"", ".hidden", ".hidden"},
      {"", "\xff\xfe.md", "Untitled"},
      {"", "", "Untitled"},
  };
  for (const auto& c : cases) {
    const FrontMatter front = parse_frontmatter(c.text);
    EXPECT_EQ(note_title(front.metadata, front.body, c.file_name), c.title) << c.text;
  }
}

TEST(NotionNames, StripTheThirtyTwoDigitIdOnly) {
  // The digits come in both cases, so the match must accept upper-case hex too.
  const std::string id = "0123456789abcdef0123456789ABCDEF";
  const std::pair<std::string, std::string> cases[] = {
      {"Plan " + id + ".md", "Plan.md"},
      {"Plan%20" + id + ".csv", "Plan.csv"},
      {"Folder_" + id, "Folder"},
      {"Plan " + id.substr(1) + ".md", "Plan " + id.substr(1) + ".md"},  // 31 digits
      {"Plan" + id + ".md", "Plan" + id + ".md"},                        // no separator
      {"Plan " + id + " copy", "Plan " + id + " copy"},                  // not an extension
      {"Plain name.md", "Plain name.md"},
  };
  for (const auto& [name, stripped] : cases) EXPECT_EQ(strip_notion_id(name), stripped) << name;
  // Every component of a path is cleaned, the folder as well as the file.
  EXPECT_EQ(clean_notion_path("Top_" + id + "/Plan " + id + ".md"), "Top/Plan.md");
}

}  // namespace
}  // namespace kestry::importer
