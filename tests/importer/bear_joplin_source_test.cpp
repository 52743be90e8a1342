// The Bear and Joplin archive reader: Joplin's metadata block, Bear's hashtags, a JEX made with
// tar, a Bear ZIP of text bundles, a compressed tar under a plain name, and Bear's own backups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "importer/bear_joplin_source.h"
#include "importer/hashtags.h"
#include "importer/joplin_metadata.h"
#include "support/file_text.h"
#include "support/imported_documents.h"
#include "support/png_bytes.h"
#include "support/raw_zip.h"
#include "support/temp_dir.h"

namespace kestry::importer {
namespace {

namespace fs = std::filesystem;

// Tests the Bear and Joplin importer from its parts up to whole archives: first the helpers that
// cut the metadata block and gather hashtags, then one note that combines them, then scan and
// parse over archive files. Archives are packed on the spot with the tar command or the raw ZIP
// helper, while Bear's backups come from the fixtures folder. Expected paths keep the spelling the
// archive gives them, such as the leading ./ of tar. Attachments of the whole archive are looked
// for on its first document.
const fs::path kBearFixtures = fs::path(KESTRY_FIXTURES_DIR) / "importers" / "obsidian-importer-bear";

// Turns a metadata map into one JSON value so that a single comparison covers all keys and shows
// extra ones too. Starting from an object, not null, makes an empty map equal Json::object().
Json as_json(const std::map<std::string, Json>& map) {
  Json out = Json::object();
  for (const auto& [key, value] : map) out[key] = value;
  return out;
}

TEST(JoplinMetadata, CutsTheBlockOfNotesFoldersAndResources) {
  // The spaces around Ann must be trimmed from the value, and the URL's own colon must not split
  // it. The id, parent_id, is_todo and type_ lines are cut without reaching the metadata, and the
  // leading blank line goes with them.
  const std::string note_block =
      "\n\nid: 0b1\nparent_id: f00\ncreated_time: 2024-01-02T03:04:05.000Z\n"
      "updated_time: 2024-02-03T00:00:00.000Z\nauthor:  Ann \nsource_url: https://x.io\n"
      "is_todo: 0\ntype_: 1";
  // A repeated key keeps its last value: created_time a, then b, gives b. A type line with no
  // blank line above it cuts nothing. In the last case type_: 12 does not qualify, so type_: 1
  // decides: the cut starts at the blank line after T and takes the word body with it, yet author:
  // z further down is still collected.
  const struct {
    std::string text;
    Json metadata;
    std::string body;
  } cases[] = {
      {"Shopping\n\n- milk\n\n- eggs" + note_block,
       {{"author", "Ann"}, {"created_time", "2024-01-02T03:04:05.000Z"}, {"source_url", "https://x.io"},
        {"updated_time", "2024-02-03T00:00:00.000Z"}},
       "Shopping\n\n- milk\n\n- eggs"},
      {"Work\n\nid: 1\ncreated_time: a\ncreated_time: b\ntype_: 2\n", {{"created_time", "b"}}, "Work"},
      {"photo.png\r\n\r\nid: 2\r\nmime: image/png\r\n  type_: 4  \r\n", Json::object(), "photo.png"},
      // A note-tag link (type 6) and a tag (type 5) stay whole.
      {"id: 3\nnote_id: 0b1\ntag_id: 9\n\ncreated_time: x\ntype_: 6", Json::object(),
       "id: 3\nnote_id: 0b1\ntag_id: 9\n\ncreated_time: x\ntype_: 6"},
      {"line\r\nauthor: me\r\ntype_: 1\r\n", Json::object(), "line\r\nauthor: me\r\ntype_: 1\r\n"},
      {"type_: 1", Json::object(), "type_: 1"},
      // The block opens at the blank line nearest above the last qualifying type line.
      {"T\n\nbody\ntype_: 1\n\nauthor: z\ntype_: 12", {{"author", "z"}}, "T"},
  };
  for (const auto& c : cases) {
    const JoplinItem item = split_joplin_metadata(c.text);
    EXPECT_EQ(as_json(item.metadata), c.metadata) << c.text;
    EXPECT_EQ(item.body, c.body) << c.text;
  }
}

TEST(Hashtags, AreCollectedIntoTags) {
  // A tag starts at the beginning of the text or after white space, so word#not gives none, and a
  // second #one is not added again. #bad!tag stops at the exclamation mark and gives bad. An
  // existing list stays in front and gains what is new: alpha with #alpha #beta becomes alpha,
  // beta. An existing plain string is replaced, not merged.
  const struct {
    const char* body;
    Json before;  // the "tags" value the front matter gave, or null
    Json after;   // null: no "tags" key
  } cases[] = {
      {"#one words #two/parts and #closed# #one", nullptr, {"one", "two/parts", "closed"}},
      {"#head-ing_1\nline #x\n\t#y", nullptr, {"head-ing_1", "x", "y"}},
      {"# Heading\nword#not ##double #", nullptr, nullptr},
      {"#中文 #Ελλάδα #bad!tag", nullptr, {"bad"}},
      {"#alpha #beta", Json{"alpha"}, {"alpha", "beta"}},
      {"#alpha", "plain", {"alpha"}},
      {"no tags here", Json{"kept"}, {"kept"}},
      {"no tags here", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::map<std::string, Json> metadata;
    // A null before value means the key is absent, which is not the same as a key that holds null.
    if (!c.before.is_null()) metadata["tags"] = c.before;
    extract_hashtags(c.body, metadata);
    // Absence has to be tested with contains, since operator[] on a std::map would insert the
    // missing key.
    if (c.after.is_null()) {
      EXPECT_FALSE(metadata.contains("tags")) << c.body;
    } else {
      EXPECT_EQ(metadata["tags"], c.after) << c.body;
    }
  }
}

// Three sources meet in one map: created_time is in both blocks and the front matter's value
// stays, updated_time comes from the Joplin block alone, and #b is appended to the front matter's
// tags. The hashtag is collected but not removed, so title and content still show it.
TEST(BearJoplinNotes, FrontMatterWinsOverJoplinsKeys) {
  const ImportedDocument doc = bear_joplin_document(
      "---\ncreated_time: mine\ntags: [a]\n---\n# Title #b\n\nid: 1\ncreated_time: theirs\n"
      "updated_time: u\ntype_: 1",
      "./Notes/x.md");
  EXPECT_EQ(doc.title, "Title #b");
  EXPECT_EQ(doc.relative_path, "./Notes/x.md");
  EXPECT_EQ(doc.content, "# Title #b");
  EXPECT_EQ(as_json(doc.metadata),
            (Json{{"created_time", "mine"}, {"tags", {"a", "b"}}, {"updated_time", "u"}}));
}

// GoogleTest builds a new fixture object for each test, so tests do not share dir_ and can reuse a
// name such as x.tar.
class BearJoplinArchive : public testing::Test {
 protected:
  // `tar <flags> <archive> -C <folder> .`, as Joplin and the shell make them.
  fs::path tar_of(const fs::path& folder, const std::string& name, const std::string& flags) {
    // The archive lies beside the packed folder, not in it, so tar does not meet its own output
    // while packing.
    const fs::path archive = dir_.path() / name;
    // The flags must end in f, because the archive path follows them directly. Packing the dot
    // under -C is what gives the entries their ./ prefix.
    const std::string command = "tar " + flags + " '" + archive.string() + "' -C '" +
                                folder.string() + "' .";
    // An EXPECT, since GoogleTest's ASSERT macros return without a value and do not compile in a
    // function that returns a path.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return archive;
  }
  test::TempDir dir_{"kestry-bear-joplin"};
};

TEST_F(BearJoplinArchive, AJexMadeWithTarKeepsItsNotesAndResources) {
  const fs::path folder = dir_.path() / "export";
  test::put_file_text(folder / "0b1.md",
                      "Shopping\n\nmilk #food\n\nid: 0b1\ncreated_time: 2024-01-02\ntype_: 1");
  test::put_file_text(folder / "f00.md", "Groceries\n\nid: f00\ntype_: 2");
  test::put_file_text(folder / "resources/a1.png", test::png_bytes({}));
  // Neither a document nor an attachment in the counts below, but it still gets a progress report:
  // two notes, one picture and this file make the four.
  test::put_file_text(folder / "resources/notes.json", "{}");
  const fs::path jex = tar_of(folder, "x.jex", "-cf");

  const BearJoplinImporter reader;
  std::vector<ImportProgress> reports;
  auto parsed = reader.parse(jex.string(), [&](ImportProgress p) { reports.push_back(p); });
  ASSERT_TRUE(parsed) << parsed.error().message;
  ASSERT_EQ(parsed->documents.size(), 2u);
  const ImportedDocument* note = test::find_document(*parsed, "./0b1.md");
  ASSERT_TRUE(note);
  // The first body line, Shopping, has no heading mark and does not become the title; 0b1 is the
  // file name without its ending.
  EXPECT_EQ(note->title, "0b1");
  EXPECT_EQ(note->content, "Shopping\n\nmilk #food");
  EXPECT_EQ(as_json(note->metadata), (Json{{"created_time", "2024-01-02"}, {"tags", {"food"}}}));
  EXPECT_EQ(test::find_document(*parsed, "./f00.md")->content, "Groceries");
  // Tar packs files in whatever order the folder lists them, so notes are looked up by path, while
  // the attachment is expected on whichever document came first.
  ASSERT_EQ(parsed->documents.front().attachments.size(), 1u);
  EXPECT_EQ(parsed->documents.front().attachments[0].name, "./resources/a1.png");

  // Folders get no report; every other entry one, a step ahead of its count, at 50 %.
  ASSERT_EQ(reports.size(), 4u);
  // The pairs run 1 of 2, 2 of 3, 3 of 4 and 4 of 5, so the total grows along with the index. The
  // percentage is not worked out from them: 4 of 5 still reports 50.
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].current_index, i + 1);
    EXPECT_EQ(reports[i].total_items, i + 2);
    EXPECT_EQ(reports[i].percentage, 50.0f);
    EXPECT_TRUE(reports[i].current_file.starts_with("./")) << reports[i].current_file;
  }

  auto summary = reader.scan(jex.string());
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(summary->total_documents, 2u);
  EXPECT_EQ(summary->total_attachments, 1u);
  // The top of the archive is listed as a lone dot, and the vector comparison also fixes the
  // order.
  EXPECT_EQ(summary->detected_folders, (std::vector<std::string>{".", "./resources"}));
}

TEST_F(BearJoplinArchive, ACompressedTarUnderAPlainNameFails) {
  const fs::path folder = dir_.path() / "export";
  test::put_file_text(folder / "a.md", "# A");
  const fs::path tar = tar_of(folder, "x.tar", "-czf");
  test::write_file_text(dir_.path() / "bear.zip", "not a zip");
  const BearJoplinImporter reader;
  // The error prefix shows which way a file was opened: .tar and the upper-case .JEX go to the tar
  // reader, .zip to the ZIP reader, and a missing file is refused before either. What follows the
  // prefix is left unchecked.
  const struct {
    fs::path path;
    std::string error;
  } cases[] = {
      {tar, "Failed to read archive entries: "},
      {dir_.path() / "x.JEX", "Failed to read archive entries: "},
      {dir_.path() / "bear.zip", "Failed to read zip archive: "},
      {dir_.path() / "missing.bear2bk", "Selected Bear/Joplin archive file does not exist"},
  };
  // The table holds just the path, so the folder can be made after it, but it must exist before
  // the loop or this case would meet the missing-file error.
  fs::create_directory(dir_.path() / "x.JEX");  // opens, but cannot be read as a file
  for (const auto& c : cases) {
    auto scanned = reader.scan(c.path.string());
    auto parsed = reader.parse(c.path.string(), [](ImportProgress) {});
    ASSERT_FALSE(scanned) << c.path;
    ASSERT_FALSE(parsed) << c.path;
    EXPECT_TRUE(scanned.error().message.starts_with(c.error)) << scanned.error().message;
    EXPECT_TRUE(parsed.error().message.starts_with(c.error)) << parsed.error().message;
  }
}

TEST_F(BearJoplinArchive, DamageAfterTheFirstTarEntryEndsTheWalkQuietly) {
  const fs::path folder = dir_.path() / "export";
  test::put_file_text(folder / "a.md", "# A");
  test::put_file_text(folder / "b.md", std::string(4096, 'b'));
  const fs::path tar = tar_of(folder, "x.tar", "-cf");
  std::string bytes = test::read_file_text(tar);
  // The first member's header and data stay; the headers after it are overwritten.
  for (std::size_t i = 2048; i < bytes.size(); ++i) bytes[i] = '\x7f';
  test::write_file_text(tar, bytes);
  auto parsed = BearJoplinImporter().parse(tar.string(), [](ImportProgress) {});
  ASSERT_TRUE(parsed) << parsed.error().message;
  // The bound also admits zero documents: what is required is that damage is no error, not that a
  // given note survives.
  EXPECT_LE(parsed->documents.size(), 1u);
}

TEST_F(BearJoplinArchive, ABearZipOfTextBundlesKeepsEachBundlesPicture) {
  const fs::path zip = dir_.path() / "Bear.zip";
  // Both bundles hold assets/image.png, with different shades, so the bundle folder has to stay in
  // the name to tell them apart. Of the seven entries, the folder, info.json and the __MACOSX copy
  // count as nothing, although that copy also ends in .markdown.
  test::write_file_text(zip, test::zip_bytes({
      test::stored("One.textbundle/", ""),
      test::deflated("One.textbundle/text.markdown", "# One\n#work\n![](assets/image.png)"),
      test::deflated("One.textbundle/info.json", "{}"),
      test::stored("One.textbundle/assets/image.png", test::png_bytes({.shade = 1})),
      test::deflated("Two.textbundle/text.markdown", "# Two\n![](assets/image.png)"),
      test::stored("Two.textbundle/assets/image.png", test::png_bytes({.shade = 2})),
      test::stored("__MACOSX/One.textbundle/._text.markdown", "x"),
  }));
  const BearJoplinImporter reader;
  auto parsed = reader.parse(zip.string(), [](ImportProgress) {});
  ASSERT_TRUE(parsed) << parsed.error().message;
  ASSERT_EQ(parsed->documents.size(), 2u);
  const ImportedDocument* one = test::find_document(*parsed, "One.textbundle/text.markdown");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->title, "One");
  EXPECT_EQ(as_json(one->metadata), (Json{{"tags", {"work"}}}));
  std::vector<std::string> names;
  // The second bundle's picture is expected on the first document as well, because attachments
  // belong to the archive and not to the note that shows them.
  for (const auto& a : parsed->documents.front().attachments) names.push_back(a.name);
  EXPECT_EQ(names, (std::vector<std::string>{"One.textbundle/assets/image.png",
                                             "Two.textbundle/assets/image.png"}));
  auto summary = reader.scan(zip.string());
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->total_documents, 2u);
  EXPECT_EQ(summary->total_attachments, 2u);
}

TEST(BearBackups, ImportWithTheirTagsAndAssets) {
  const BearJoplinImporter reader;
  auto tags = reader.parse((kBearFixtures / "tags.bear2bk").string(), [](ImportProgress) {});
  ASSERT_TRUE(tags) << tags.error().message;
  const ImportedDocument* forms = test::find_document(*tags, "Tag forms Bear writes.textbundle/text.md");
  ASSERT_TRUE(forms);
  EXPECT_EQ(forms->title, "Tag forms Bear writes");
  // An exact list, so a further tag picked up from the note would fail the test as surely as a
  // missing one.
  EXPECT_EQ(forms->metadata.at("tags"), (Json{"two", "bad"}));
  const ImportedDocument* scripts = test::find_document(*tags, "Tags in other scripts.textbundle/text.md");
  ASSERT_TRUE(scripts);
  // Tags in other scripts leave no key at all, not an empty list, which matches the #中文 case of
  // the hashtag table.
  EXPECT_FALSE(scripts->metadata.contains("tags"));

  const fs::path backup = kBearFixtures / "backup.bear2bk";
  auto parsed = reader.parse(backup.string(), [](ImportProgress) {});
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->documents.size(), 6u);
  ASSERT_EQ(parsed->documents.front().attachments.size(), 1u);
  auto summary = reader.scan(backup.string());
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->total_documents, 6u);
  EXPECT_EQ(summary->total_attachments, 1u);
  // Paths in this backup begin with a folder named after the backup itself, while those in
  // tags.bear2bk begin at the bundle.
  const ImportedDocument* tagged = test::find_document(
      *parsed, "Bear Notes 2023-10-11 at 10.12.bear2bk/File with asset, content, and a tag.textbundle/text.md");
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->metadata.at("tags"), Json{"Test-Tag"});

  // A .textpack goes through the same parse call and gives a single document that carries its one
  // attachment.
  auto pack = reader.parse((kBearFixtures / "example.textpack").string(), [](ImportProgress) {});
  ASSERT_TRUE(pack) << pack.error().message;
  ASSERT_EQ(pack->documents.size(), 1u);
  EXPECT_EQ(pack->documents.front().attachments.size(), 1u);
}

}  // namespace
}  // namespace kestry::importer
