// The import writer against a real workspace: chunks, cancellation and the pause, unique ids,
// links to same-named pictures, and no plain file where a vault is or may be.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/subsystem_seams.h"
#include "auth/vault_seams.h"
#include "db/connection.h"
#include "db/master_key_cell.h"
#include "db/query.h"
#include "db/vault_file_sealing.h"
#include "db/vault_persist.h"
#include "importer/import_cancel.h"
#include "importer/import_writer.h"
#include "importer/markdown_source.h"
#include "support/png_bytes.h"
#include "support/temp_dir.h"
#include "support/unlocked_vault.h"
#include "support/workspace_commands.h"

namespace kestry::importer {
namespace {

namespace fs = std::filesystem;

// Hands the writer a fixed list of documents without reading anything. Its parse ignores both the
// path and the progress sink, so the reports a test sees come from the writer.
class ListedSource final : public ImportSource {
 public:
  explicit ListedSource(std::vector<ImportedDocument> documents) : documents_(std::move(documents)) {}
  Result<ImportScanSummary> scan(const std::string&) const override { return ImportScanSummary{}; }
  Result<ParsedSource> parse(const std::string&, const ProgressSink&) const override {
    // The list is copied out, which leaves the source unchanged by a parse.
    return ParsedSource{documents_, {}};
  }

 private:
  std::vector<ImportedDocument> documents_;
};

// Numbering starts at 1 so that a note's number equals its progress index: n101 is the first note
// of the second chunk.
std::vector<ImportedDocument> numbered_notes(int count) {
  std::vector<ImportedDocument> docs;
  for (int i = 1; i <= count; ++i) {
    ImportedDocument d;
    d.title = "Note " + std::to_string(i);
    d.relative_path = "batch/n" + std::to_string(i) + ".md";
    d.content = "text " + std::to_string(i);
    docs.push_back(std::move(d));
  }
  return docs;
}

void put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test::write_file_text(path, text);
}

// Gives each test a fresh, empty workspace and records the progress of its latest run. Tests may
// install process-wide vault hooks, which the teardown removes again.
class ImportWriter : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("ws", true);
    drop_welcome_page(root_);
  }
  void TearDown() override {
    // The persister has to finish before the key cell and the sealing hook are taken away, and
    // before the base class takes down the workspace; otherwise it could still be at work on them.
    db::wait_for_vault_persister();
    db::install_master_key_cell(nullptr);
    db::install_vault_file_sealing(nullptr);
    WorkspaceCommands::TearDown();
  }
  Result<ImportResult> run(const ImportSource& source, const std::string& path = "/source",
                           std::function<void(const ImportProgress&)> on_progress = {}) {
    reports_.clear();
    return write_import_bundle(source, path, std::nullopt, [&](ImportProgress p) {
      reports_.push_back(p);
      // Most tests pass no callback, and calling an empty std::function throws.
      if (on_progress) on_progress(p);
    });
  }
  std::vector<std::string> page_ids() {
    return rows(root_, "SELECT id FROM pages ORDER BY id");
  }
  // Rows another connection sees, as another reader would.
  int64_t committed_pages() {
    auto conn = db::Connection::open((root_ / ".kestry" / "kestry.db").string());
    // Failure gives -1, which cannot be mistaken for an empty table.
    if (!conn) return -1;
    auto count = db::query_row(*conn, "SELECT COUNT(*) FROM pages", {},
                               [](db::Row& r) { return r.integer(0); });
    return count ? *count : -1;
  }

  fs::path root_;
  std::vector<ImportProgress> reports_;
};

// 250 notes make chunks of 100, 100 and 50. The report for a note comes before its chunk is
// committed, so another reader sees 0 pages at note 1, 100 at note 101 and 200 at note 201.
TEST_F(ImportWriter, CommitsInChunksOfAHundredAndACancelKeepsTheCommittedOnes) {
  std::map<uint64_t, int64_t> seen_at;  // progress index -> pages another reader sees
  auto result = run(ListedSource(numbered_notes(250)), "/source", [&](const ImportProgress& p) {
    if (p.current_index == 1 || p.current_index == 101 || p.current_index == 201)
      seen_at[p.current_index] = committed_pages();
  });
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(seen_at, (std::map<uint64_t, int64_t>{{1, 0}, {101, 100}, {201, 200}}));
  EXPECT_EQ(committed_pages(), 250);
  EXPECT_EQ(reports_.back().current_file, "Import completed");
  EXPECT_FLOAT_EQ(reports_.back().percentage, 100.0f);

  // The same notes again: every id is taken by now, so this run writes "batch/n1 (1)" and so on.
  // The cancel is raised on the first note of the third chunk, when two chunks are already
  // committed, giving 250 + 200 = 450.
  auto again = run(ListedSource(numbered_notes(250)), "/source", [&](const ImportProgress& p) {
    if (p.current_index == 201) import_cancel_requested().store(true);
  });
  EXPECT_EQ(again.message(), kImportCancelledMessage);
  EXPECT_EQ(committed_pages(), 450);  // the second run's first two chunks
  EXPECT_EQ(rows(root_, "SELECT id FROM pages WHERE id = 'batch/n1 (1)'").size(), 1u);
  EXPECT_TRUE(rows(root_, "SELECT id FROM pages WHERE id = 'batch/n201 (1)'").empty());
  // A chunk that is not committed may leave no file behind either, or the folder would hold notes
  // the database does not know.
  EXPECT_FALSE(fs::exists(root_ / "batch" / "n201 (1).md"));
  EXPECT_TRUE(fs::exists(root_ / "batch" / "n200 (1).md"));
}

TEST_F(ImportWriter, AnImportPausedMidwayWaitsAtTheNextChunkForItsCancel) {
  // The pause is set in the middle of the second chunk. The import still finishes that chunk and
  // waits at its end, which is why 200 pages are committed and not 150.
  pause_imports_after(150);
  std::optional<Result<ImportResult>> result;
  // The import needs a thread of its own, since it blocks in the pause until the cancel arrives.
  std::thread import([&] { result = run(ListedSource(numbered_notes(350))); });
  int64_t seen = 0;
  // Polls every 10 ms for up to 30 seconds, so an import that stops short fails the test instead
  // of hanging it.
  for (int i = 0; i < 3000 && seen < 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    seen = committed_pages();
  }
  // Must come before the join: the paused import waits for this flag, and the join waits for the
  // import.
  import_cancel_requested().store(true);
  import.join();
  // The pause is shared by the whole process and would otherwise hold up a later test's import.
  // The checks follow the join because a return with the thread still joinable would terminate the
  // process.
  pause_imports_after(0);
  EXPECT_EQ(seen, 200);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->message(), kImportCancelledInWriteMessage);
  EXPECT_EQ(committed_pages(), 200);
}

TEST_F(ImportWriter, TakenIdsAndUnsafePathsNeverOverwriteOrEscape) {
  // A file without a row still takes its id, so the first note becomes "a (1)". "./a.md" comes
  // down to the same id and becomes "a (2)".
  put(root_ / "a.md", "a stray file without its row");
  std::vector<ImportedDocument> docs(6);
  docs[0].relative_path = "a.md";
  docs[1].relative_path = "./a.md";
  docs[2].relative_path = "x//y/./b.md";
  docs[3].relative_path = "../up.md";
  docs[4].relative_path = ".kestry/kestry.db.md";
  docs[5].relative_path = "C:\\x.md";
  for (auto& d : docs) d.content = "imported";
  auto result = run(ListedSource(docs));
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(page_ids(), (std::vector<std::string>{"a (1)", "a (2)", "x/y/b"}));
  // Each refused note costs one warning and the import goes on. The two traversal paths are turned
  // away before the write, while the drive path gets as far as the write and is refused there,
  // already with its backslash turned round.
  EXPECT_EQ(result->warnings,
            (std::vector<std::string>{
                "Skipping note with invalid traversal path: ../up.md",
                "Skipping note with invalid traversal path: .kestry/kestry.db.md",
                "Failed to write note 'C:/x': Absolute path components are not permitted in vault "
                "paths"}));
  EXPECT_EQ(test::read_file_text(root_ / "a.md"), "a stray file without its row");
}

// Over the thousands of notes of an import the workspace's files are examined once each; ids
// still follow what the folders hold, and a folder linked out of the workspace refuses every
// note in it.
TEST_F(ImportWriter, TheWorkspaceFilesDecideEveryIdOfTheImport) {
  test::TempDir outside{"kestry-outside"};
  // The link itself lies inside the workspace, so the path text looks harmless; the escape shows
  // when the link is resolved.
  fs::create_directory_symlink(outside.path(), root_ / "out");
  put(root_ / "dir/c.md", "a stray file without its row");
  std::vector<ImportedDocument> docs(5);
  docs[0].relative_path = "out/x.md";
  docs[1].relative_path = "out/y.md";
  // The stray file takes "dir/c", and the id given to the first of these two notes must count as
  // taken for the second, though its file was not there when the import began.
  docs[2].relative_path = "dir/c.md";
  docs[3].relative_path = "dir/c.md";
  // A folder that does not exist yet holds no taken ids, so this note keeps its plain name.
  docs[4].relative_path = "fresh/c.md";
  for (auto& d : docs) d.content = "imported";
  auto result = run(ListedSource(docs));
  ASSERT_TRUE(result) << result.message();
  EXPECT_EQ(page_ids(), (std::vector<std::string>{"dir/c (1)", "dir/c (2)", "fresh/c"}));
  const std::string escape = "': Resolved path escapes workspace directory";
  // The refusal covers the folder, yet each note in it still gets its own warning.
  EXPECT_EQ(result->warnings, (std::vector<std::string>{"Failed to write note 'out/x" + escape,
                                                        "Failed to write note 'out/y" + escape}));
  EXPECT_TRUE(fs::is_empty(outside.path()));
  EXPECT_EQ(test::read_file_text(root_ / "dir/c.md"), "a stray file without its row");
  EXPECT_TRUE(fs::exists(root_ / "dir/c (2).md"));
}

TEST_F(ImportWriter, AnInlinePictureEndsInTheBlobStore) {
  ImportedDocument doc;
  doc.relative_path = "inline.md";
  // The picture sits in the note's text as a data URL, with no attachment beside it.
  doc.content = "![](data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB)";
  auto result = run(ListedSource({doc}));
  ASSERT_TRUE(result) << result.message();
  const auto content = rows(root_, "SELECT content FROM pages WHERE id = 'inline'");
  ASSERT_EQ(content.size(), 1u);
  // The reference itself is left open; what matters is that the data URL is gone from the stored
  // page.
  EXPECT_TRUE(content[0].starts_with("![](blob_ref:")) << content[0];
}

TEST_F(ImportWriter, SameNamedPicturesInTwoPageFoldersKeepTheirOwn) {
  const fs::path source = dir() / "export";
  // The second link names an assets folder that the source does not have. It must still lead to
  // the image.png beside this page and not to the one in Two.
  put(source / "One/page.md", "# One\n![](image.png) ![](assets/image.png)");
  put(source / "Two/page.md", "# Two\n![](image.png)");
  // Different shades give different bytes, so the two pictures cannot share one stored blob.
  put(source / "One/image.png", test::png_bytes({.shade = 0x10}));
  put(source / "Two/image.png", test::png_bytes({.shade = 0xF0}));
  auto result = run(MarkdownImporter(), source.string());
  ASSERT_TRUE(result) << result.message();
  // Both queries use the same order, which puts "image (1).webp" first because a space sorts
  // before a dot.
  const auto refs = rows(root_, "SELECT data FROM images ORDER BY filename");
  const auto files = rows(root_, "SELECT filename FROM images ORDER BY filename");
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(files, (std::vector<std::string>{"image (1).webp", "image.webp"}));
  EXPECT_NE(refs[0], refs[1]);
  const auto one = rows(root_, "SELECT content FROM pages WHERE id = 'One/page'");
  const auto two = rows(root_, "SELECT content FROM pages WHERE id = 'Two/page'");
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(two.size(), 1u);
  const auto stored_ref = [&](const std::string& name) {
    // at(0) throws when the row is missing, so the test fails there instead of reading past an
    // empty result.
    return rows(root_, "SELECT data FROM images WHERE filename = ?1", {name}).at(0);
  };
  // The folder walk may meet either folder first; each page links to the picture of its own.
  const std::string first_dir = one[0].find(stored_ref("image.webp")) != std::string::npos
                                    ? "image.webp" : "image (1).webp";
  const std::string second_dir = first_dir == "image.webp" ? "image (1).webp" : "image.webp";
  // Both spellings of the link end in the same reference.
  EXPECT_EQ(one[0], "# One\n![](" + stored_ref(first_dir) + ") ![](" + stored_ref(first_dir) + ")");
  EXPECT_EQ(two[0], "# Two\n![](" + stored_ref(second_dir) + ")");
  EXPECT_TRUE(fs::exists(root_ / ".kestry/assets/image.webp"));
  EXPECT_TRUE(fs::exists(root_ / ".kestry/assets/image (1).webp"));
  EXPECT_TRUE(stored_ref("image.webp").starts_with("blob_ref:"));
}

// Imports the same folder twice, first beside damaged vault metadata and then into an unlocked
// vault. In both cases the pages must reach the database while no note or picture is written as a
// plain file.
TEST_F(ImportWriter, NoPlainFileWhereAVaultIsOrMayBe) {
  const fs::path source = dir() / "export";
  put(source / "note.md", "![](pic.png)");
  put(source / "pic.png", test::png_bytes({}));
  put(source / "doc.pdf", "%PDF");

  // Damaged metadata: the record's keys are there but do not read as the record.
  auth::install_vault_seams();
  // Mirroring is set to normal, which by itself would write note files. The password envelope is
  // present but its salt is a number, so the workspace has to be treated as one that may have a
  // vault.
  put(root_ / ".kestry/workspace.json",
      R"({"markdownMirroring": "normal", "version": 2, "passwordEnvelope": {"saltHex": 5}})");
  auto damaged = run(MarkdownImporter(), source.string());
  ASSERT_TRUE(damaged) << damaged.message();
  EXPECT_FALSE(fs::exists(root_ / ".kestry/assets"));
  EXPECT_FALSE(fs::exists(root_ / "note.md"));
  EXPECT_EQ(rows(root_, "SELECT id FROM pages"), (std::vector<std::string>{"note"}));
  // The picture is kept all the same, as a blob the page refers to.
  EXPECT_TRUE(rows(root_, "SELECT content FROM pages").at(0).starts_with("![](blob_ref:"));

  // A vault set up and unlocked.
  fs::remove(root_ / ".kestry/workspace.json");
  // Removing the metadata file removed the mirroring setting too. It is set again because without
  // mirroring the missing note file would prove nothing.
  ASSERT_TRUE(workspace::set_markdown_mirroring_mode(root_.string(), "normal"));
  app::install_subsystem_seams();
  // Needs the seams installed just above.
  ASSERT_TRUE(test::set_up_and_unlock_vault(h_.app.handle().state.auth, root_.string()));
  auto sealed = run(MarkdownImporter(), source.string());
  ASSERT_TRUE(sealed) << sealed.message();
  EXPECT_FALSE(fs::exists(root_ / ".kestry/assets"));
  // "note" was taken by the first run, so a file from this run would be called "note (1).md".
  EXPECT_FALSE(fs::exists(root_ / "note (1).md"));
  // The count covers both runs. It is cast because rows() hands back text.
  EXPECT_EQ(rows(root_, "SELECT CAST(COUNT(*) AS TEXT) FROM images"), (std::vector<std::string>{"2"}));
}

}  // namespace
}  // namespace kestry::importer
