// The Markdown reader over folders and ZIP archives: what it counts, what it reads, in which
// order it reports progress, and what it passes over.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "importer/markdown_source.h"
#include "support/file_text.h"
#include "support/raw_zip.h"
#include "support/temp_dir.h"

namespace kestry::importer {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, so a test can name a deep path straight away.
void put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test::write_file_text(path, text);
}

// Keeps the order, so a comparison checks the order of the attachments too.
std::vector<std::string> names_of(const std::vector<ImportedAttachment>& attachments) {
  std::vector<std::string> names;
  for (const auto& a : attachments) names.push_back(a.name);
  return names;
}

class MarkdownSource : public testing::Test {
 protected:
  // Clears the earlier reports, so reports_ describes the latest parse alone.
  Result<ParsedSource> parse(const fs::path& path) {
    reports_.clear();
    return MarkdownImporter().parse(path.string(),
                                    [&](ImportProgress p) { reports_.push_back(p); });
  }
  test::TempDir dir_{"kestry-md-source"};
  std::vector<ImportProgress> reports_;
};

TEST_F(MarkdownSource, FolderCountsReadsAndReportsAttachmentsFirst) {
  const fs::path root = dir_.path() / "notes";
  // The numeric title is not text, so the heading becomes the title, and the front matter is cut
  // from the content.
  put(root / "a/b/c.md", "---\ntitle: 42\n---\n# Heading C\nbody");
  // The upper-case extension must still count as a picture. The JSON file beside it is neither
  // note nor attachment.
  put(root / "a/pic.PNG", "png bytes");
  put(root / "a/data.json", "{}");
  put(root / "node_modules/x/README.md", "no");
  put(root / ".obsidian/notes.md", "no");
  put(root / "README", "no extension");
  // Following the link would import the same note a second time and raise the count to 2.
  fs::create_symlink(root / "a/b/c.md", root / "link.md");

  auto summary = MarkdownImporter().scan(root.string());
  ASSERT_TRUE(summary) << summary.message();
  // Folders that are passed over are missing here too, not just their notes.
  EXPECT_EQ(summary->detected_folders, (std::vector<std::string>{"a", "a/b"}));
  EXPECT_EQ(summary->total_documents, 1u);
  EXPECT_EQ(summary->total_attachments, 1u);

  auto parsed = parse(root);
  ASSERT_TRUE(parsed) << parsed.message();
  ASSERT_EQ(parsed->documents.size(), 1u);
  const ImportedDocument& doc = parsed->documents[0];
  EXPECT_EQ(doc.relative_path, "a/b/c.md");
  EXPECT_EQ(doc.title, "Heading C");
  EXPECT_EQ(doc.content, "# Heading C\nbody");
  EXPECT_EQ(names_of(doc.attachments), (std::vector<std::string>{"a/pic.PNG"}));
  // Indexes start at 1 and run on from attachments to notes, so the last report is 2 of 2 and
  // stands at 100 percent.
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].current_file, "a/pic.PNG");
  EXPECT_EQ(reports_[0].current_index, 1u);
  EXPECT_EQ(reports_[1].current_file, "a/b/c.md");
  EXPECT_EQ(reports_[1].total_items, 2u);
  EXPECT_FLOAT_EQ(reports_[1].percentage, 100.0f);
}

TEST_F(MarkdownSource, NoteTextIsDecodedWhateverItsMark) {
  const fs::path root = dir_.path() / "notes";
  // The byte order mark has to go before the front matter is looked for, or the text would not
  // begin with the dashes.
  put(root / "bom.md", "\xEF\xBB\xBF---\ntitle: Kept\n---\nBody");
  // The explicit length of 10 keeps the zero bytes: two for the mark and two for each of four
  // characters.
  put(root / "utf16.txt", std::string("\xFF\xFE" "#\0 \0W\0\xE9\0", 10));
  // This byte is not valid UTF-8 by itself, so it becomes the replacement character and the rest
  // of the note survives.
  put(root / "latin1.md", "caf\xE9");
  auto parsed = parse(root);
  ASSERT_TRUE(parsed) << parsed.message();
  // Looked up by path, because a folder walk has no fixed order.
  std::map<std::string, ImportedDocument> by_path;
  for (auto& d : parsed->documents) by_path[d.relative_path] = d;
  EXPECT_EQ(by_path["bom.md"].title, "Kept");
  EXPECT_EQ(by_path["bom.md"].content, "Body");
  EXPECT_EQ(by_path["utf16.txt"].content, "# W\xC3\xA9");
  EXPECT_EQ(by_path["latin1.md"].content, "caf\xEF\xBF\xBD");
}

TEST_F(MarkdownSource, ClassifiesThePathFirst) {
  put(dir_.path() / "notes.tar", "x");
  // A folder is recognised as one before its name is looked at; its .zip ending must not send it
  // to the archive reader.
  put(dir_.path() / "dir.zip/a.md", "# In a folder named like an archive");
  const std::pair<fs::path, std::string> cases[] = {
      {dir_.path() / "missing", "Selected source path does not exist"},
      {dir_.path() / "notes.tar", "Source path must be a directory or .zip archive"},
  };
  // Scanning and parsing must refuse a path with the same words.
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(MarkdownImporter().scan(path.string()).message(), message);
    EXPECT_EQ(parse(path).message(), message);
  }
  auto folder = parse(dir_.path() / "dir.zip");
  ASSERT_TRUE(folder) << folder.message();
  EXPECT_EQ(folder->documents.size(), 1u);
  // The upper-case ending is accepted as an archive name, so the failure comes from reading the
  // contents.
  put(dir_.path() / "broken.ZIP", "not an archive");
  EXPECT_TRUE(parse(dir_.path() / "broken.ZIP").message().starts_with("Failed to read zip archive: "));
}

TEST_F(MarkdownSource, ArchivePassesOverHiddenAndMacEntries) {
  const fs::path zip = dir_.path() / "notes.zip";
  // The order matters, because the indexes below are places in this list. A hidden note inside a
  // folder is passed over, but ".top.md" at the top level is read.
  test::write_file_text(zip, test::zip_bytes({
      test::stored("__MACOSX/._a.md", "x"),
      test::stored("x/.hidden.md", "x"),
      test::stored(".top.md", "# Top"),
      test::stored("a/b/c.md", "c"),
      test::stored("a/pic.png", "png"),
      test::stored("a/data.json", "{}"),
  }));
  auto summary = MarkdownImporter().scan(zip.string());
  ASSERT_TRUE(summary) << summary.message();
  EXPECT_EQ(summary->detected_folders, (std::vector<std::string>{"a", "a/b"}));
  EXPECT_EQ(summary->total_documents, 2u);
  EXPECT_EQ(summary->total_attachments, 1u);

  auto parsed = parse(zip);
  ASSERT_TRUE(parsed) << parsed.message();
  ASSERT_EQ(parsed->documents.size(), 2u);
  EXPECT_EQ(parsed->documents[0].relative_path, ".top.md");
  EXPECT_EQ(parsed->documents[0].title, "Top");
  // The text has no heading, so the title is the file's stem.
  EXPECT_EQ(parsed->documents[1].title, "c");
  EXPECT_EQ(names_of(parsed->documents[0].attachments), (std::vector<std::string>{"a/pic.png"}));
  std::vector<uint64_t> indexes;
  for (const auto& r : reports_) indexes.push_back(r.current_index);
  // data.json is imported as nothing but still reported, so the count reaches its total.
  EXPECT_EQ(indexes, (std::vector<uint64_t>{3, 4, 5, 6}));  // of 6; passed-over entries unreported
  EXPECT_EQ(reports_.back().total_items, 6u);
}

TEST_F(MarkdownSource, ArchiveNamesAreUtf8OrCodePage437) {
  // Three ways to store a name: UTF-8 with its flag, a byte that is not valid UTF-8 and so is read
  // as code page 437, and valid UTF-8 without the flag, which is still taken as UTF-8.
  test::ZipEntry flagged = test::stored("caf\xC3\xA9.md", "x");
  flagged.utf8_flag = true;
  const fs::path zip = dir_.path() / "names.zip";
  test::write_file_text(zip, test::zip_bytes({flagged, test::stored("na\x8Fve.md", "y"),
                                             test::stored("\xE2\x82\xAC.md", "z")}));
  auto parsed = parse(zip);
  ASSERT_TRUE(parsed) << parsed.message();
  std::vector<std::string> paths;
  for (const auto& d : parsed->documents) paths.push_back(d.relative_path);
  // Byte 8F is a capital A with a ring in code page 437, which is C3 85 in UTF-8.
  EXPECT_EQ(paths, (std::vector<std::string>{"caf\xC3\xA9.md", "na\xC3\x85ve.md", "\xE2\x82\xAC.md"}));
}

}  // namespace
}  // namespace kestry::importer
