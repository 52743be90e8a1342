// Archives made to attack an importer: names that climb out or are absolute, links to system
// files, entries that inflate far past what they declare, thousands of entries on one local
// header. Inspect and import leave everything outside the workspace as it was, make nothing of
// the unsafe entries, hold no more than the caps allow, and say what they passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "importer/import_writer.h"
#include "importer/markdown_source.h"
#include "support/counting_allocator.h"
#include "support/raw_zip.h"
#include "support/workspace_commands.h"

namespace kestry::importer {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Maps a tree to lines of relative path and size, leaving out one subtree. Two listings are equal
// when no entry came, went or changed its size; anything that is not a regular file counts as 0.
std::set<std::string> listing(const fs::path& root, const fs::path& except) {
  std::set<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path() == except) {
      // Skipping the entry alone would still let the iterator descend into it on the next step.
      it.disable_recursion_pending();
      continue;
    }
    out.insert(it->path().lexically_relative(root).string() + " " +
               std::to_string(it->is_regular_file() ? it->file_size() : 0));
  }
  return out;
}

// Builds the entries in the order in which the warnings are later expected, so a new entry has to
// be placed with that list in mind.
std::vector<test::ZipEntry> hostile_entries() {
  // The NUL name needs its explicit length: 6 characters, the NUL and 14 more make 21. Without it
  // the string would end at "nul.md" and the climbing tail would not reach the archive.
  std::vector<test::ZipEntry> entries = {
      test::stored("../x.md", "climbs out"),
      test::stored("/abs.md", "absolute"),
      test::stored("C:\\x.md", "drive"),
      test::stored("a\\..\\..\\x.md", "climbs out with backslashes"),
      test::stored(std::string("nul.md\0/../../evil.md", 21), "cut at the NUL"),
      test::symlink_entry("passwd.md", "/etc/passwd"),
      test::zero_bomb("bomb.md", uint64_t{2} << 30),
      test::stored("safe/kept.md", "# Kept"),
  };
  // The data inflates to 100 MiB while the entry declares 1000 bytes. A check of the declared size
  // would let it through the 2 MiB cap, so the reader has to count what it really inflates.
  test::ZipEntry liar = test::zero_bomb("liar.png", 100 * kMiB);
  liar.size = 1000;
  entries.push_back(liar);
  // Taken before the push, so it is the index of dup.md itself.
  const std::size_t shared = entries.size();
  entries.push_back(test::stored("dup.md", "one local header"));
  for (int i = 0; i < 10'000; ++i) {
    // A copy, so that dup.md keeps its own local header and just the 10,000 repeats point at it.
    test::ZipEntry again = entries[shared];
    again.shares_local_of = shared;
    entries.push_back(again);
  }
  return entries;
}

class HostileArchive : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("ws", true);
    // The page lists below are compared whole, and a welcome page would show up in them.
    drop_welcome_page(root_);
  }
  fs::path root_;
};

TEST_F(HostileArchive, UnsafeEntriesMakeNothingAndCapsHold) {
  const fs::path zip = dir() / "hostile.zip";
  test::write_file_text(zip, test::zip_bytes(hostile_entries()));
  EXPECT_LT(fs::file_size(zip), 4 * kMiB);
  // Taken once the archive is written, so the archive stands in both listings and any difference
  // comes from the scan or the import.
  const auto before = listing(dir(), root_);

  // The caps are for one note, one attachment and the whole read, in that order.
  const ReadCaps caps{1 * kMiB, 2 * kMiB, 8 * kMiB};
  const MarkdownImporter reader(caps);
  auto summary = reader.scan(zip.string());
  ASSERT_TRUE(summary) << summary.message();
  // The scan still counts bomb.md and liar.png, which the import later drops for their size. The
  // repeats of dup.md count once, and the four unsafe names not at all.
  EXPECT_EQ(summary->total_documents, 5u);  // nul, passwd, bomb, kept, dup
  EXPECT_EQ(summary->total_attachments, 1u);

  test::reset_allocation_peak();
  // What is already held is subtracted below, so the peak measures the import alone.
  const int64_t held_before = test::allocated_now();
  auto result = write_import_bundle(reader, zip.string(), std::nullopt, [](ImportProgress) {});
  const int64_t peak = test::allocation_peak() - held_before;
  ASSERT_TRUE(result) << result.message();
  // With these caps the bound is 8 + 2 * 2 + 4 = 16 MiB, well under the 100 MiB of liar.png and
  // the 2 GiB of bomb.md.
  EXPECT_LT(peak, static_cast<int64_t>(caps.total_bytes + 2 * caps.attachment_bytes + 4 * kMiB));

  EXPECT_EQ(rows(root_, "SELECT id FROM pages ORDER BY id"),
            (std::vector<std::string>{"dup", "nul", "passwd", "safe/kept"}));
  // The link entry becomes an ordinary page. Had the link been followed, the page would hold the
  // system's account list, which has a "root:" line.
  for (const std::string& content : rows(root_, "SELECT content FROM pages"))
    EXPECT_EQ(content.find("root:"), std::string::npos);
  EXPECT_TRUE(rows(root_, "SELECT id FROM images").empty());
  EXPECT_TRUE(fs::is_empty(root_ / ".kestry/assets"));
  EXPECT_EQ(listing(dir(), root_), before);
  // The absolute name points outside the test folder, where the listing does not look.
  EXPECT_FALSE(fs::exists("/abs.md"));

  // Backslashes are shown as slashes, because names are normalised before they are judged.
  const std::vector<std::string> warnings = {
      "Skipping archive entry with an unsafe name: ../x.md",
      "Skipping archive entry with an unsafe name: /abs.md",
      "Skipping archive entry with an unsafe name: C:/x.md",
      "Skipping archive entry with an unsafe name: a/../../x.md",
      "Skipping note larger than 1 MiB: bomb.md",
      "Skipping attachment larger than 2 MiB: liar.png",
  };
  EXPECT_EQ(result->warnings, warnings);
}

// Three notes of 300 KiB make 900 KiB; the fourth would make 1200, over the total of 1024. Each
// note is well within its own cap, so the total alone ends the read, and the five notes left over
// share one notice.
TEST_F(HostileArchive, TheTotalCapEndsTheReadUnderOneNotice) {
  std::vector<test::ZipEntry> entries;
  for (int i = 0; i < 8; ++i)
    entries.push_back(test::stored("n" + std::to_string(i) + ".md", std::string(300 * 1024, 'x')));
  const fs::path zip = dir() / "many.zip";
  test::write_file_text(zip, test::zip_bytes(entries));
  auto parsed = MarkdownImporter({1 * kMiB, 1 * kMiB, 1 * kMiB}).parse(zip.string(), [](auto) {});
  ASSERT_TRUE(parsed) << parsed.message();
  EXPECT_EQ(parsed->documents.size(), 3u);
  EXPECT_EQ(parsed->notices, (std::vector<std::string>{
                                 "Skipping the rest of the source: more than 1 MiB read in all, "
                                 "from n3.md on"}));
}

TEST_F(HostileArchive, Zip64RecordsAreRead) {
  const fs::path zip = dir() / "z64.zip";
  // The last argument asks for the Zip64 form of the records.
  test::write_file_text(zip, test::zip_bytes({test::stored("big/z64.md", "# Sixty-four")}, true));
  auto summary = MarkdownImporter().scan(zip.string());
  ASSERT_TRUE(summary) << summary.message();
  EXPECT_EQ(summary->total_documents, 1u);
  auto result = write_import_bundle(MarkdownImporter(), zip.string(), std::nullopt, [](auto) {});
  ASSERT_TRUE(result) << result.message();
  // The id keeps the folder and drops the extension, while the title comes from the heading.
  EXPECT_EQ(rows(root_, "SELECT title FROM pages WHERE id = 'big/z64'"),
            (std::vector<std::string>{"Sixty-four"}));
}

}  // namespace
}  // namespace kestry::importer
