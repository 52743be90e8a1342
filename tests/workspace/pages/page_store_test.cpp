// Reading and saving a page's row: file fill-ins, covers, blobs, merge bases, the mirror file
// and the operation handed to sync.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/sha256.h"
#include "db/db_test_support.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "support/file_text.h"
#include "workspace/manifest.h"
#include "workspace/pages/page_store.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;
using kestry::test::read_file_text;
using kestry::test::write_file_text;

// Reads and saves pages through read_page_content and save_page_content, then checks the places
// that have to agree: the page row, the merge-base table, the search index, the mirror file and
// the operation handed to sync. A read can fill a missing or blank row from its file; a save
// stores inline images as references and rewrites the file while mirroring is on. The operation
// log is installed globally, so the fixture takes any replacement off after each test. Most tests
// inspect operations through the journal, the rename test through its own log.
const std::string kImage = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";

// Maps one old id to a new one, as sync's rename chain would; records nothing.
class RenamingLog final : public db::LocalOpLog {
 public:
  // Operations stay in memory, so a test can see which id a save handed over.
  Status record(const std::string&, const db::Connection&, const db::WorkspaceOp& op) override {
    ops.push_back(op);
    return {};
  }
  // The match is exact, so "Old.md" maps to New only if the caller strips the extension before
  // asking.
  std::string resolve_renamed_path(const db::Connection&, const std::string& id) override {
    return id == "Old" ? "New" : id;
  }
  std::vector<db::WorkspaceOp> ops;
};

class PageStore : public db::test::OpenedWorkspace {
 protected:
  void SetUp() override {
    OpenedWorkspace::SetUp();
    db::clear_journaled_local_ops();
  }
  void TearDown() override {
    // The log is shared by the process; left in place, it would go on mapping Old to New and
    // catching operations in later tests.
    db::install_local_op_log(nullptr);
    OpenedWorkspace::TearDown();
  }
  fs::path root() const { return ws.path(); }
  void mirror_on() { ASSERT_TRUE(write_manifest(root(), {{"markdownMirroring", "normal"}})); }
  // Two layers: a failed call is reported as a test failure, while an empty optional is the normal
  // answer for a page with neither row nor file.
  std::optional<db::PageContent> read(const std::string& path) {
    auto page = read_page_content(ws.path(), path);
    EXPECT_TRUE(page) << page.message();
    return page ? *page : std::nullopt;
  }
  // Content of nullopt means "leave the text as it is", unlike an empty string, which is text.
  // Covers are kept unless a change is passed.
  Status save(const std::string& path, std::optional<std::string> content,
              CoverChange image = CoverChange::keep(), CoverChange width = CoverChange::keep()) {
    return save_page_content(ws.path(), path, content, image, width);
  }
  std::string column(const std::string& sql, const std::string& id) {
    auto v = db::query_text_list(*conn, sql, {id});
    return v.empty() ? "<none>" : v[0];
  }
  uint64_t count(const std::string& sql, const std::string& id) {
    auto n = db::query_row_count(*conn, sql, {id});
    EXPECT_TRUE(n) << n.message();
    return n ? *n : 0;
  }
  // Reads the journal, so it does not see operations caught by RenamingLog. The check is an EXPECT
  // with a fallback value because ASSERT can only return from void functions.
  db::UpsertNoteOp last_upsert() {
    auto ops = db::journaled_local_ops();
    EXPECT_FALSE(ops.empty());
    return ops.empty() ? db::UpsertNoteOp{} : std::get<db::UpsertNoteOp>(ops.back());
  }
};

TEST_F(PageStore, AFileWithoutARowBecomesThePage) {
  fs::create_directories(root() / "x" / "y");
  write_file_text(root() / "x" / "y" / "z.md",
                  "---\ncoverImage: \"c.png\"\n---\n\nLine one\r\n- a\n");
  auto page = read("x/y/z.md");
  ASSERT_TRUE(page);
  // The front matter and the blank line after it are gone, and the CRLF has become a plain
  // newline.
  EXPECT_EQ(page->content, "Line one\n- a\n");
  EXPECT_EQ(page->cover_image, "c.png");
  EXPECT_EQ(page->cover_width, "restricted");
  EXPECT_EQ(page->last_accessed_at, std::nullopt);
  EXPECT_EQ(column("SELECT title || '|' || parent_id FROM pages WHERE id = ?", "x/y/z"), "z|x/y");
  // The second read finds the row the first one made and must give the same page, still without an
  // access time.
  EXPECT_EQ(read("x/y/z"),
            (db::PageContent{"Line one\n- a\n", "c.png", "restricted", std::nullopt}));

  EXPECT_EQ(read("missing"), std::nullopt);
  // Asking for a page that does not exist must not create it.
  EXPECT_EQ(count("SELECT count(*) FROM pages WHERE id = ?", "missing"), 0u);
}

TEST_F(PageStore, ABlankRowTakesTheFileButKeepsItsOwnCovers) {
  // Blanks and a newline count as empty content, so the file's text is taken. The row's width
  // "wide" wins over the file's "full", while the unset image is filled with c.png.
  ASSERT_TRUE(conn->execute(
      "INSERT INTO pages (id, title, content, cover_width) VALUES ('p', 'p', '  \n', 'wide')"));
  write_file_text(root() / "p.md",
                  "---\ncoverImage: \"c.png\"\ncoverWidth: \"full\"\n---\n\nFrom the file");
  auto page = read("p");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content, "From the file");
  EXPECT_EQ(page->cover_image, "c.png");
  EXPECT_EQ(page->cover_width, "wide");
  EXPECT_EQ(column("SELECT content || '|' || cover_image || '|' || cover_width FROM pages "
                   "WHERE id = ?",
                   "p"),
            "From the file|c.png|wide");

  ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES ('q', 'q', '')"));
  write_file_text(root() / "q.md", " \n\t");
  EXPECT_EQ(read("q")->content, "") << "a blank file leaves the blank row";
}

TEST_F(PageStore, ReferencesAreExpandedWhereTheyCanBe) {
  // The second reference has the right form, 64 hex digits, but no blob behind it. It must pass
  // through save and read unchanged and not fail the page.
  ASSERT_TRUE(save("p", "<p>" + kImage + "</p> gone: blob_ref:" + std::string(64, 'a'),
                   CoverChange::set(kImage)));
  // The hash covers the whole data URI as text, prefix included, and not the decoded image bytes.
  // Content and cover hold the same text and so share one reference.
  const std::string ref = "blob_ref:" + sha256_hex(kImage);
  EXPECT_EQ(column("SELECT content FROM pages WHERE id = ?", "p"),
            "<p>" + ref + "</p> gone: blob_ref:" + std::string(64, 'a'));
  EXPECT_EQ(column("SELECT cover_image FROM pages WHERE id = ?", "p"), ref);
  auto page = read("p");
  EXPECT_EQ(page->content, "<p>" + kImage + "</p> gone: blob_ref:" + std::string(64, 'a'));
  EXPECT_EQ(page->cover_image, kImage);
  // Sync receives the short reference too, not the inline image.
  EXPECT_EQ(last_upsert().cover_image, ref);
}

TEST_F(PageStore, SavesCountEditsAndKeepMergeBases) {
  ASSERT_TRUE(save("n.md", "first"));
  auto op = last_upsert();
  EXPECT_EQ(op.relative_path, "n");
  // A page saved for the first time has no earlier text to merge from, so neither the operation
  // nor the shadow table holds a base.
  EXPECT_EQ(op.base_hash, std::nullopt);
  EXPECT_EQ(op.cover_width, "restricted");
  EXPECT_EQ(count("SELECT count(*) FROM _note_shadows WHERE relative_path = ?", "n"), 0u);

  ASSERT_TRUE(save("n", "second"));
  // The base is the text before this save: "first" is kept as the shadow, and its hash travels
  // with "second".
  EXPECT_EQ(last_upsert().base_hash, sha256_hex("first"));
  EXPECT_EQ(column("SELECT base_content FROM _note_shadows WHERE relative_path = ?", "n"),
                   "first");

  // A change of covers alone still counts as an edit, the third here, and leaves the text "second"
  // in place.
  ASSERT_TRUE(save("n", std::nullopt, CoverChange::set("c.png"), CoverChange::set("wide")));
  EXPECT_EQ(column("SELECT content || '|' || cover_image || '|' || cover_width || '|' || "
                   "edit_count FROM pages WHERE id = ?",
                   "n"),
            "second|c.png|wide|3");
  // The operation carries the full text even though the caller passed none.
  EXPECT_EQ(last_upsert().content, "second");
  ASSERT_TRUE(save("n", std::nullopt, CoverChange::clear(), CoverChange::clear()));
  // Clearing differs by field: the image becomes NULL, while the width returns to its default
  // "restricted".
  EXPECT_EQ(column("SELECT COALESCE(cover_image, 'NULL') || '|' || cover_width FROM pages "
                   "WHERE id = ?",
                   "n"),
            "NULL|restricted");
}

TEST_F(PageStore, ASaveKeepsThePlannerLinksOfThePage) {
  ASSERT_TRUE(save("p", "x"));
  ASSERT_TRUE(conn->execute("INSERT INTO tasks (id, title, page_id) VALUES ('t', 'T', 'p')"));
  ASSERT_TRUE(save("p", "y #tag"));
  // Replacing a row in SQLite deletes the old one first, which could cut the task's link through a
  // foreign key. The save has to keep the page's row in place while its tags and search text are
  // renewed.
  EXPECT_EQ(column("SELECT page_id FROM tasks WHERE id = ?", "t"), "p");
  EXPECT_EQ(column("SELECT tag_id FROM item_tags WHERE item_id = ?", "p"), "tag_tag");
  EXPECT_EQ(column("SELECT content FROM pages_fts WHERE id = ?", "p"), "y #tag");
}

TEST_F(PageStore, SavingWithoutContentTakesTheFileOfAPageWithoutRow) {
  mirror_on();
  write_file_text(root() / "Mine.md", "---\ncoverWidth: \"full\"\n---\n\nMy own text\n");
  // With no row and no content given, saving an empty page would overwrite the user's file with
  // nothing. The file's text and width are taken in first, then the new cover is added.
  ASSERT_TRUE(save("Mine", std::nullopt, CoverChange::set("c.png")));
  EXPECT_EQ(column("SELECT content || '|' || cover_width FROM pages WHERE id = ?", "Mine"),
            "My own text\n|full");
  EXPECT_EQ(read_file_text(root() / "Mine.md"),
            "---\ncoverImage: \"c.png\"\ncoverWidth: \"full\"\n---\n\nMy own text\n");
}

TEST_F(PageStore, RenamedPagesAreReadAndSavedUnderTheirNewId) {
  auto log = std::make_shared<RenamingLog>();
  db::install_local_op_log(log);
  ASSERT_TRUE(save("New", "moved here"));
  // The extension goes first, then Old is mapped to New, so an old link still opens the moved
  // page.
  EXPECT_EQ(read("Old.md")->content, "moved here");
  ASSERT_TRUE(save("Old", "edited"));
  EXPECT_EQ(column("SELECT content FROM pages WHERE id = ?", "New"), "edited");
  // Saving under the old id must not bring it back as a second page.
  EXPECT_EQ(count("SELECT count(*) FROM pages WHERE id = ?", "Old"), 0u);
  EXPECT_EQ(std::get<db::UpsertNoteOp>(log->ops.back()).relative_path, "New");
}

TEST_F(PageStore, TheMirrorFileFollowsTheRow) {
  mirror_on();
  const std::string id = "Notizen/Ärger 😀";
  ASSERT_TRUE(save(id, "<h2>Plan</h2><p>Do <strong>this</strong></p>", CoverChange::set(kImage),
                   CoverChange::set("wide")));
  const fs::path file = root() / "Notizen" / "Ärger 😀.md";
  const std::string ref = "blob_ref:" + sha256_hex(kImage);
  // The file holds Markdown converted from the HTML, and the cover as a reference. The text ends
  // without a newline, just as the content does.
  EXPECT_EQ(read_file_text(file), "---\ncoverImage: \"" + ref +
                                      "\"\ncoverWidth: \"wide\"\n---\n\n## Plan\n\nDo **this**");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The operation's time is the file's own change time in milliseconds: 5 s and 250,000,000 ns
  // would give 5 * 1000 + 250 = 5250.
  EXPECT_EQ(last_upsert().updated_at, st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1000000);
  // The row's change time (whole seconds) is never earlier than its file's.
  EXPECT_GE(std::stoll(column("SELECT strftime('%s', updated_at) FROM pages WHERE id = ?", id)),
            static_cast<long long>(st.st_mtim.tv_sec));

  // Text that starts like a front-matter block, and the editor's own HTML blocks, come back
  // exactly as saved once the row is blank and the file is read again.
  for (const std::string& content :
       {std::string("---\nnot: a cover\n---\nbody"), std::string("<p></p>\n\nafter a gap"),
        std::string("<div data-type=\"column-group\" data-layout=\"2\"><p>x</p></div>")}) {
    ASSERT_TRUE(save("round", content));
    // Blanking the row by SQL goes round the save, so the mirror file keeps the text and the next
    // read has to restore it from there.
    ASSERT_TRUE(conn->execute("UPDATE pages SET content = '' WHERE id = 'round'"));
    EXPECT_EQ(read("round")->content, content) << read_file_text(root() / "round.md");
  }
}

TEST_F(PageStore, NoMirrorFileWithoutMirroringOrUnderAVault) {
  ASSERT_TRUE(save("a", "text"));
  EXPECT_FALSE(fs::exists(root() / "a.md"));
  mirror_on();
  // Mirroring is on by now, so a save that got past the lock would leave b.md behind.
  db::install_vault_setup(std::make_shared<db::test::FakeVaultSetUp>());
  // The vault fake makes every open ask for a key; a locked vault refuses the save.
  EXPECT_EQ(save("b", "text").message(), db::kVaultLockedMessage);
  EXPECT_FALSE(fs::exists(root() / "b.md"));
}

TEST_F(PageStore, NoPageLivesInTheDataFolder) {
  // The variants cover a file in the folder, a path with a leading "./" and the folder itself.
  for (const char* id : {".kestry/workspace.json", "./.kestry/kestry.db", ".kestry"}) {
    EXPECT_EQ(read_page_content(ws.path(), id).message(), db::kDataFolderPageMessage) << id;
    EXPECT_EQ(save(id, "x").message(), db::kDataFolderPageMessage) << id;
  }
  // The pattern also catches a row stored under a cleaned-up form of one of these ids.
  EXPECT_EQ(count("SELECT count(*) FROM pages WHERE id LIKE ?", "%kestry%"), 0u);
}

}  // namespace
}  // namespace kestry::workspace::pages
