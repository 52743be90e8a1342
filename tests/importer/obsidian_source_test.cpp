// The Obsidian vault reader: the embed rewrite, what the vault walk passes over, and a real
// vault.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "importer/obsidian_source.h"
#include "support/file_text.h"
#include "support/imported_documents.h"
#include "support/temp_dir.h"

namespace kestry::importer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotAVault = "Selected Obsidian vault path does not exist or is not a directory";

// The file extension of the target decides, in any letter case: attachments become image links,
// PDF included, and the rest become wiki links. Text after "|" is dropped and the target is
// trimmed. "doc.pdf#page=2" does not end in an attachment extension, so it turns into a wiki link
// with its anchor kept. An embed with an empty target is left as it was.
TEST(ObsidianEmbeds, BecomeImageLinksOrPlainWikiLinks) {
  const struct {
    const char* body;
    const char* expected;
  } cases[] = {
      {"![[photo.JPG|300]]", "![photo.JPG](assets/photo.JPG)"},
      {"![[Daily Note]]", "[[Daily Note]]"},
      {"![[  report.pdf \t]]", "![report.pdf](assets/report.pdf)"},
      {"![[doc.pdf#page=2]]", "[[doc.pdf#page=2]]"},
      {"![[img/a.png]]", "![img/a.png](assets/img/a.png)"},
      {"![[Note|shown text]]", "[[Note]]"},
      {"[[Note]] and [[Note|shown]] stay", "[[Note]] and [[Note|shown]] stay"},
      {"a ![[x.gif]] b ![[y]] c #tag", "a ![x.gif](assets/x.gif) b [[y]] c #tag"},
      {"![[$1 \\0.png]]", "![$1 \\0.png](assets/$1 \\0.png)"},  // inserted literally
      {"![[]] ![[|x]]", "![[]] ![[|x]]"},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite_obsidian_embeds(c.body), c.expected) << c.body;
}

class ObsidianVault : public testing::Test {
 protected:
  test::TempDir dir_{"kestry-obsidian"};
};

// A vault kept under a dot-named folder still imports: only names inside the vault are
// filtered.
TEST_F(ObsidianVault, PassesOverSettingsTrashModulesTextAndSpecialFiles) {
  const fs::path root = dir_.path() / ".hidden" / "vault";
  test::put_file_text(root / "Home.md", "---\ntitle: Start\ntags: [a, b]\n---\nSee ![[pics/cat.png|200]]");
  test::put_file_text(root / "Sub/Heading.markdown", "\n# Look ![[cat.png]]\ntext");
  test::put_file_text(root / "pics/cat.png", "png");
  test::put_file_text(root / "notes.txt", "not a note");
  test::put_file_text(root / ".obsidian/workspace.md", "no");
  test::put_file_text(root / ".trash/old.md", "no");
  // The mixed case is deliberate: the folder has to be passed over however its name is spelled.
  test::put_file_text(root / "Node_Modules/pkg/README.md", "no");
  test::put_file_text(root / "Sub/.hidden.png", "no");
  // The link points to a real note, so following it would raise the document count from 2 to 3.
  fs::create_symlink(root / "Home.md", root / "link.md");
  ASSERT_EQ(mkfifo((root / "x.md").c_str(), 0600), 0);  // would block the read if opened

  auto summary = ObsidianImporter().scan(root.string());
  ASSERT_TRUE(summary) << summary.message();
  EXPECT_EQ(summary->total_documents, 2u);
  EXPECT_EQ(summary->total_attachments, 1u);
  // The order is by byte value, which puts the upper case "Sub" before "pics".
  EXPECT_EQ(summary->detected_folders, (std::vector<std::string>{"Sub", "pics"}));

  std::vector<ImportProgress> reports;
  auto parsed = ObsidianImporter().parse(root.string(), [&](ImportProgress p) { reports.push_back(p); });
  ASSERT_TRUE(parsed) << parsed.message();
  ASSERT_EQ(parsed->documents.size(), 2u);
  // Two notes and one picture make three reports; notes.txt and the other skipped files cause
  // none. The picture comes first, ahead of the notes.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].current_file, "pics/cat.png");
  // As with other imports here, the attachments of the whole vault travel on the first document,
  // whichever note that is.
  EXPECT_EQ(parsed->documents[0].attachments.size(), 1u);
  EXPECT_TRUE(parsed->documents[1].attachments.empty());

  const ImportedDocument* home = test::find_document(*parsed, "Home.md");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->title, "Start");
  EXPECT_EQ(home->content, "See ![pics/cat.png](assets/pics/cat.png)");
  EXPECT_EQ(home->metadata.at("tags"), (Json{"a", "b"}));
  const ImportedDocument* heading = test::find_document(*parsed, "Sub/Heading.markdown");
  ASSERT_NE(heading, nullptr);
  // The title is taken from the first heading, past the blank line, and shows the rewritten link.
  // Embeds therefore have to be rewritten before the title is looked for.
  EXPECT_EQ(heading->title, "Look ![cat.png](assets/cat.png)");
}

TEST_F(ObsidianVault, AcceptsOnlyAFolder) {
  test::put_file_text(dir_.path() / "vault.zip", "PK");
  // One path is an ordinary file and the other does not exist. Both get the same message, from
  // scan as well as from parse.
  for (const fs::path& path : {dir_.path() / "vault.zip", dir_.path() / "missing"}) {
    auto summary = ObsidianImporter().scan(path.string());
    ASSERT_FALSE(summary);
    EXPECT_EQ(summary.message(), kNotAVault);
    auto parsed = ObsidianImporter().parse(path.string(), [](ImportProgress) {});
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.message(), kNotAVault);
  }
}

TEST(ObsidianRealVault, ImportsEveryNoteOutsideItsSettings) {
  const fs::path root = fs::path(KESTRY_FIXTURES_DIR) / "importers" / "kepano-obsidian";
  auto summary = ObsidianImporter().scan(root.string());
  ASSERT_TRUE(summary) << summary.message();
  EXPECT_EQ(summary->total_documents, 103u);
  EXPECT_EQ(summary->total_attachments, 1u);
  EXPECT_EQ(summary->detected_folders,
            (std::vector<std::string>{"Attachments", "Categories", "Clippings", "Daily", "Notes",
                                      "References", "Templates", "Templates/Bases"}));
  auto parsed = ObsidianImporter().parse(root.string(), [](ImportProgress) {});
  ASSERT_TRUE(parsed) << parsed.message();
  ASSERT_EQ(parsed->documents.size(), 103u);
  ASSERT_EQ(parsed->documents[0].attachments.size(), 1u);
  EXPECT_EQ(parsed->documents[0].attachments[0].name, "Attachments/out-of-control.jpg");
  const ImportedDocument* genre = test::find_document(*parsed, "Templates/Genre Template.md");
  ASSERT_NE(genre, nullptr);
  // "base" is not an attachment extension, so this embed becomes a wiki link. With no heading and
  // no title in the front matter, the title falls back to the file name.
  EXPECT_EQ(genre->content, "[[Genre.base]]");
  EXPECT_EQ(genre->title, "Genre Template");
  EXPECT_EQ(genre->metadata.at("tags"), (Json{"genres"}));
  // The rewrite leaves "![[" standing only where the target is empty, so finding one in this vault
  // means an embed was missed.
  for (const auto& doc : parsed->documents)
    EXPECT_EQ(doc.content.find("![["), std::string::npos) << doc.relative_path;
}

}  // namespace
}  // namespace kestry::importer
