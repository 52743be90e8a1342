/*
 * Exercises the store that moves inline images out of page text into files named by the SHA-256 of
 * that text, and puts them back on reading. Tests store a text through the code under test or
 * plant chosen bytes under its name, then compare the file, the folder listing and the resolved
 * text. The key decides the form: without a master key files are written plain, with one they are
 * sealed, while the name stays the same. Injected write faults and bulk conversion are covered
 * too, with attention to the files that must stay untouched.
 */
#include "workspace/blob_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/sha256.h"
#include "config/config_store.h"
#include "support/scoped_master_key.h"
#include "support/temp_dir.h"
#include "workspace/blob_file.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;
using test::ScopedMasterKey;
using test::test_key;

// The first text is 54 bytes long, so its plain file has 17 + 54 = 71 bytes. The cuts to 20, 25
// and 30 bytes used below therefore keep the whole header and lose content.
const std::string kImage = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB";
const std::string kOtherImage = "data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=";

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes as they are,
// which the exact comparisons need.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Truncates and rewrites the same file in place, unlike `plant`, which puts a new file under the
// name.
void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lists whatever lies in the folder, not just blobs, so a temporary left behind shows up in the
// set or its size. With the error code passed, a missing folder gives an empty set instead of an
// exception.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.insert(entry.path().filename());
  return names;
}

// With no key the encoding is deterministic, so its result serves as the expected bytes.
std::string plain_file(std::string_view content) { return *encode_blob_file(content, nullptr); }

class BlobStore : public testing::Test {
 protected:
  // The store needs this folder to treat the root as a workspace; without it text stays inline.
  void SetUp() override { fs::create_directories(root() / ".kestry"); }
  // A fault left armed by a failed test would otherwise hit a write of the next one.
  void TearDown() override { clear_file_faults_for_tests(); }

  const fs::path& root() const { return dir_.path(); }
  fs::path blobs() const { return blob_dir_path(root()); }
  // The digest is taken from the text and not from the file's bytes, so plain and sealed forms
  // share one name.
  fs::path file_for(std::string_view text) const {
    return blobs() / (sha256_hex(text) + ".blob");
  }
  std::string ref_for(std::string_view text) const { return "blob_ref:" + sha256_hex(text); }
  // Puts `bytes` where the file of `text` belongs, as a file-syncing service would: a new file
  // renamed over the old one.
  void plant(std::string_view text, std::string_view bytes) const {
    // A test may plant a file before any store has made the blob folder.
    fs::create_directories(blobs());
    const fs::path incoming = blobs() / "incoming";
    write_bytes(incoming, bytes);
    fs::rename(incoming, file_for(text));
  }

 private:
  test::TempDir dir_;
};

TEST_F(BlobStore, SameTextSharesOneFileAndReferencesPassThrough) {
  auto first = store_content_blob(root(), kImage);
  auto second = store_content_blob(root(), kImage);
  ASSERT_TRUE(first && second) << first.message();
  EXPECT_EQ(*first, ref_for(kImage));
  EXPECT_EQ(*second, *first);
  // Comparing the whole set also rules out a second copy or a leftover temporary.
  EXPECT_EQ(names_in(blobs()), std::set<std::string>{sha256_hex(kImage) + ".blob"});
  EXPECT_EQ(read_bytes(file_for(kImage)), plain_file(kImage));

  // A reference handed in again comes back as it is; hashing it as text would make a blob whose
  // content is merely a reference.
  auto again = store_content_blob(root(), *first);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(names_in(blobs()).size(), 1u);
}

TEST_F(BlobStore, WithoutWorkspaceTextStaysInline) {
  test::TempDir bare;  // a folder without .kestry
  // Three ways to have no workspace: an empty path, a path of spaces and a real folder without
  // `.kestry`.
  for (const fs::path& where : {fs::path(), fs::path("   "), bare.path()}) {
    auto stored = store_content_blob(where, kImage);
    ASSERT_TRUE(stored) << where;
    EXPECT_EQ(*stored, kImage) << where;
    const std::string page = "<p>a</p><img src=\"" + kImage + "\">";
    EXPECT_EQ(externalize_inline_images(where, page), page) << where;
  }
  // The store must not turn an ordinary folder into a workspace by creating the data folder
  // itself.
  EXPECT_FALSE(fs::exists(bare.path() / ".kestry"));
}

TEST_F(BlobStore, DamagedFilesAreRewrittenOnTheNextStore) {
  // Built from the same number as the scoped key below, so this test can open what the store seals
  // during the second pass.
  const SecretBytes vault_key = test_key(0x5A);
  const SecretBytes other = test_key(0x77);
  const std::string good_plain = plain_file(kImage);
  struct Case {
    const char* name;
    std::string bytes;
    bool sealed;  // a sealed file is checked, and so rewritten, only with a key
  };
  const std::vector<Case> cases = {
      {"TornPlainFile", good_plain.substr(0, good_plain.size() - 7), false},
      {"EmptyFile", "", false},
      {"ShorterThanFlag", "KYB", false},
      {"OtherMagic", "JUNK" + good_plain.substr(4), false},
      {"PlainWithOtherContent", plain_file(kOtherImage), false},
      {"SealedUnderOtherKey", *encode_blob_file(kImage, &other), true},
      {"SealedAndTorn", encode_blob_file(kImage, &vault_key)->substr(0, 40), true},
  };
  for (const bool with_key : {false, true}) {
    // Lives for one whole pass, so the key stays at hand for each case of that pass and is absent
    // in the first.
    std::optional<ScopedMasterKey> vault;
    if (with_key) vault.emplace(0x5A);
    for (const auto& c : cases) {
      if (c.sealed && !with_key) continue;
      // Puts the damaged file back for each case, since the store before it has repaired the file.
      plant(kImage, c.bytes);
      auto stored = store_content_blob(root(), kImage);
      ASSERT_TRUE(stored) << c.name << ": " << stored.message();
      EXPECT_EQ(*stored, ref_for(kImage)) << c.name;
      const std::string now = read_bytes(file_for(kImage));
      // The flag shows that the repair follows the key at hand and not the form of the damaged
      // file: a torn plain file becomes a sealed one when there is a key.
      EXPECT_EQ(now[4], with_key ? '\x01' : '\x00') << c.name;
      // The key can be passed in both passes because a plain file opens the same with or without
      // it.
      EXPECT_EQ(*decode_blob_file(now, &vault_key), kImage) << c.name;
      EXPECT_FALSE(fs::exists(blobs() / (sha256_hex(kImage) + ".blob.tmp"))) << c.name;
    }
  }
}

TEST_F(BlobStore, ACheckedFileDamagedLaterIsCheckedAgain) {
  ASSERT_TRUE(store_content_blob(root(), kImage));
  ASSERT_TRUE(store_content_blob(root(), kImage));  // now remembered as checked
  const std::string good = read_bytes(file_for(kImage));

  // 20 bytes are the 17-byte header and `dat`, so the header still looks sound and the loss is in
  // the content.
  write_bytes(file_for(kImage), good.substr(0, 20));  // cut short in place
  ASSERT_TRUE(store_content_blob(root(), kImage));
  EXPECT_EQ(read_bytes(file_for(kImage)), good);

  // Same length, other bytes, written in place: the changed times give it away (moved on
  // explicitly, since two writes within one clock tick of the file system share their times).
  std::string swapped = good;
  // The text ends in `B`, which becomes `A`. The length stays at 71 bytes, so a check by size
  // alone would miss the change.
  swapped.back() = swapped.back() == 'A' ? 'B' : 'A';
  write_bytes(file_for(kImage), swapped);
  fs::last_write_time(file_for(kImage),
                      fs::last_write_time(file_for(kImage)) + std::chrono::seconds(1));
  // Reading compares the content with the digest in the reference, so one changed letter is
  // reported in the same words as a cut file.
  EXPECT_EQ(resolve_blob_ref(root(), ref_for(kImage)).message(),
            "Blob file is truncated or corrupted");
  ASSERT_TRUE(store_content_blob(root(), kImage));
  EXPECT_EQ(*resolve_blob_ref(root(), ref_for(kImage)), kImage);
}

TEST_F(BlobStore, KeyDecidesWhatHappensToAnExistingFile) {
  // Plain file, key at hand: sealed in place.
  ASSERT_TRUE(store_content_blob(root(), kImage));
  {
    // The key is at hand until the closing brace; the steps after it run without one.
    ScopedMasterKey vault;
    ASSERT_TRUE(store_content_blob(root(), kImage));
    const std::string sealed = read_bytes(file_for(kImage));
    EXPECT_EQ(sealed[4], '\x01');
    EXPECT_EQ(*resolve_blob_ref(root(), ref_for(kImage)), kImage);
  }
  // Sealed file, no key: kept exactly, never replaced by a plain copy.
  const std::string sealed = read_bytes(file_for(kImage));
  auto stored = store_content_blob(root(), kImage);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, ref_for(kImage));
  EXPECT_EQ(read_bytes(file_for(kImage)), sealed);
  EXPECT_EQ(resolve_blob_ref(root(), ref_for(kImage)).message(),
            "Cannot decrypt blob: workspace is locked");
}

TEST_F(BlobStore, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  // 30 bytes hold the header and 13 bytes of the text. A damaged file makes the store write, which
  // a sound one would not need.
  const std::string torn = plain_file(kImage).substr(0, 30);
  struct Case {
    FileStep step;
    const char* name;
  };
  for (const Case& c : {Case{FileStep::open, "open"}, Case{FileStep::write, "write"},
                        Case{FileStep::sync, "sync"}, Case{FileStep::rename, "rename"}}) {
    // Starts each step from the same damaged file, before the fault is armed.
    plant(kImage, torn);
    inject_file_fault_for_tests(c.step, EIO);
    auto stored = store_content_blob(root(), kImage);
    ASSERT_FALSE(stored) << c.name;
    // EIO is error 5 on Linux, which gives both the wording and the number in the message.
    EXPECT_EQ(stored.message(),
              "Failed to write content-addressed blob: Input/output error (os error 5)")
        << c.name;
    EXPECT_EQ(read_bytes(file_for(kImage)), torn) << c.name;
    // One name means that the damaged file is there and no temporary lies beside it.
    EXPECT_EQ(names_in(blobs()).size(), 1u) << c.name;
    // The page keeps its inline image when the store fails.
    inject_file_fault_for_tests(c.step, EIO);
    // The text comes back unchanged, so a page saved after a failed store does not point to a blob
    // that was never written.
    EXPECT_EQ(externalize_inline_images(root(), "x " + kImage), "x " + kImage) << c.name;
  }
}

TEST_F(BlobStore, InlineImagesBecomeReferencesAndComeBack) {
  // The last two pieces are near misses that must stay as text: one is not marked as base64 and
  // the other has no data after the comma.
  const std::string page = "<p>a</p><img src=\"" + kImage + "\"><p>b</p><img src=\"" +
                           kOtherImage + "\">data:image/png,notbase64 data:image/png;base64,";
  const std::string stored = externalize_inline_images(root(), page);
  EXPECT_EQ(stored, "<p>a</p><img src=\"" + ref_for(kImage) + "\"><p>b</p><img src=\"" +
                        ref_for(kOtherImage) +
                        "\">data:image/png,notbase64 data:image/png;base64,");
  EXPECT_EQ(names_in(blobs()).size(), 2u);
  // The way back gives the same page byte for byte, near misses included.
  EXPECT_EQ(resolve_blob_refs(root(), stored), page);
}

TEST_F(BlobStore, ReferencesThatCannotBeResolvedStayInThePage) {
  const std::string late = "data:image/gif;base64,R0lGODlh";
  // 63 digits, one short of a full digest, so this stays ordinary text both before and after the
  // file of `late` arrives.
  const std::string short_ref = "blob_ref:" + sha256_hex(kImage).substr(0, 63);
  const std::string page = "x " + ref_for(late) + " y " + short_ref + " z";
  EXPECT_EQ(resolve_blob_refs(root(), page), page);

  // The file arrives (a file-syncing service brings it): the next read resolves it.
  ASSERT_TRUE(store_content_blob(root(), late));
  EXPECT_EQ(resolve_blob_refs(root(), page), "x " + late + " y " + short_ref + " z");
}

TEST_F(BlobStore, ResolveAnswersEachFaultWithItsMessage) {
  // `\xC3` opens a two-byte character but `(` cannot continue it, so the fault lies at index 1 and
  // is one byte long, as the message says.
  const std::string bad_utf8 = "a\xC3(b";
  // The content matches its digest, so the file passes that check and the UTF-8 fault is what gets
  // reported.
  plant(bad_utf8, plain_file(bad_utf8));
  plant(kImage, plain_file(kImage).substr(0, 25));
  // This image must not be stored before the loop, because the `MissingFile` case relies on its
  // absence.
  const std::string digest = sha256_hex(kOtherImage);
  struct Case {
    const char* name;
    fs::path root;
    std::string text;
    std::string expected;
    bool ok;
  };
  // Malformed digests get the same answer as a missing file, with the text after `blob_ref:`
  // repeated as it was written.
  const std::vector<Case> cases = {
      {"NotAReference", root(), "plain text", "plain text", true},
      {"TraversalIsNotFound", root(), "blob_ref:../../etc/passwd",
       "Referenced blob ../../etc/passwd not found on disk", false},
      {"ShortDigestIsNotFound", root(), "blob_ref:" + digest.substr(1),
       "Referenced blob " + digest.substr(1) + " not found on disk", false},
      {"MissingFile", root(), "blob_ref:" + digest,
       "Referenced blob " + digest + " not found on disk", false},
      {"BlankRoot", fs::path(" "), "blob_ref:" + digest,
       "Workspace path unavailable to resolve blob", false},
      {"TornPlainFile", root(), ref_for(kImage), "Blob file is truncated or corrupted", false},
      {"InvalidUtf8", root(), ref_for(bad_utf8),
       "Invalid UTF-8 in blob payload: invalid utf-8 sequence of 1 bytes from index 1", false},
  };
  for (const auto& c : cases) {
    auto resolved = resolve_blob_ref(c.root, c.text);
    ASSERT_EQ(resolved.ok(), c.ok) << c.name;
    EXPECT_EQ(c.ok ? *resolved : resolved.message(), c.expected) << c.name;
  }
  // White space around the digest is allowed.
  ASSERT_TRUE(store_content_blob(root(), kOtherImage));
  EXPECT_EQ(*resolve_blob_ref(root(), "blob_ref: " + digest + "\n"), kOtherImage);
}

TEST_F(BlobStore, BlankRootMeansTheConfiguredWorkspace) {
  ASSERT_TRUE(store_content_blob(root(), kImage));
  // The store above was given the root directly, so the configured path matters just for the read
  // that follows.
  ASSERT_TRUE(config::update_app_config([&](config::AppConfig& c) { c.workspace_path = root(); }));
  auto resolved = resolve_blob_ref(fs::path(), ref_for(kImage));
  ASSERT_TRUE(resolved) << resolved.message();
  EXPECT_EQ(*resolved, kImage);
}

TEST_F(BlobStore, BulkSealConvertsOnlySoundPlainFiles) {
  ASSERT_TRUE(store_content_blob(root(), kImage));
  // No master key is set in this test; the conversion works with the key it is passed.
  const SecretBytes key = test_key(3);
  const std::string torn_text = "data:image/png;base64,TORN";
  plant(torn_text, plain_file(torn_text).substr(0, 20));
  const std::string sealed_text = "data:image/png;base64,SEALED";
  // Already sealed under the same key. Sealing again would give other bytes, so the equality check
  // below shows that the file was left alone.
  plant(sealed_text, *encode_blob_file(sealed_text, &key));
  // This name and the `.blob.tmp` one below hold sound plain content, so they stay unconverted
  // because of their endings, not because of damage.
  write_bytes(blobs() / "X.BLOB", plain_file("upper"));
  write_bytes(blobs() / (sha256_hex("tmp") + ".blob.tmp"), plain_file("tmp"));
  const std::string torn_before = read_bytes(file_for(torn_text));
  const std::string sealed_before = read_bytes(file_for(sealed_text));

  // The torn file is passed over without turning the answer into a failure.
  EXPECT_TRUE(encrypt_workspace_blobs(root(), key));

  const std::string sealed_now = read_bytes(file_for(kImage));
  EXPECT_EQ(sealed_now[4], '\x01');
  EXPECT_EQ(*decode_blob_file(sealed_now, &key), kImage);
  EXPECT_EQ(read_bytes(file_for(torn_text)), torn_before);
  EXPECT_EQ(read_bytes(file_for(sealed_text)), sealed_before);
  EXPECT_EQ(read_bytes(blobs() / "X.BLOB"), plain_file("upper"));
  EXPECT_EQ(read_bytes(blobs() / (sha256_hex("tmp") + ".blob.tmp")), plain_file("tmp"));
  // The converted image, the torn file, the sealed one, `X.BLOB` and the temporary: five names,
  // none added or removed.
  EXPECT_EQ(names_in(blobs()).size(), 5u);
}

TEST_F(BlobStore, BulkUnsealConvertsOnlyFilesTheKeyOpens) {
  const SecretBytes key = test_key(3);
  const SecretBytes other = test_key(4);
  const std::string mine = "data:image/png;base64,MINE";
  const std::string foreign = "data:image/png;base64,FOREIGN";
  plant(mine, *encode_blob_file(mine, &key));
  plant(foreign, *encode_blob_file(foreign, &other));
  plant(kImage, plain_file(kImage));
  const std::string foreign_before = read_bytes(file_for(foreign));

  // The foreign file stays sealed, and the conversion says so.
  const Status unsealed = decrypt_workspace_blobs(root(), key);
  // One file that the key does not open makes the answer a failure with a count and a name, yet
  // the checks below show that the other files were still handled.
  EXPECT_EQ(unsealed.message(),
            "1 blob file(s) could not be converted: " + file_for(foreign).filename().string());

  EXPECT_EQ(read_bytes(file_for(mine)), plain_file(mine));
  EXPECT_EQ(read_bytes(file_for(foreign)), foreign_before);
  EXPECT_EQ(read_bytes(file_for(kImage)), plain_file(kImage));
  // Resolves with no master key set, which works because the file is plain now.
  EXPECT_EQ(*resolve_blob_ref(root(), ref_for(mine)), mine);
  EXPECT_EQ(names_in(blobs()).size(), 3u);

  // A missing blob folder is nothing to do.
  test::TempDir bare;
  EXPECT_TRUE(encrypt_workspace_blobs(bare.path(), key));
  EXPECT_FALSE(fs::exists(blob_dir_path(bare.path())));
}

}  // namespace
}  // namespace kestry::workspace
