/*
 * Exercises the in-memory copy of an unlocked workspace's database and the sealed file it is saved
 * to. Pages are written through ordinary connections under the write lock, a dirty mark asks the
 * background persister for a snapshot, and the tests wait for it before they read the file. The
 * image is then decrypted and queried apart from the held database, so a change that stayed in
 * memory cannot pass for a saved one. Other tests persist directly, release or close the holder,
 * or bring in damaged images, injected file errors, a lost key and a missing folder to see which
 * state survives.
 */
#include "db/vault_holder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/aes_gcm.h"
#include "db/vault_file_sealing.h"
#include "db/vault_load.h"
#include "db/vault_persist.h"
#include "db/vault_snapshot.h"
#include "db/vault_test_support.h"
#include "db/wal_keeper.h"
#include "db/write_lock.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;
using test::UnlockedVault;

std::string fixture(const std::string& name) {
  return kestry::test::read_file_text(fs::path(KESTRY_FIXTURES_DIR) / "db" / name);
}

// The span looks into the string's own buffer, so decrypting in place overwrites the string. The
// string must outlive the span and must not be resized while it is in use.
std::span<std::uint8_t> bytes_of(std::string& text) {
  return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

class VaultHolder : public UnlockedVault {};

// Made once outside this program: a page size of 1,024 bytes, WAL mode (file format bytes 2 and
// 2), one page row, sealed under 32 bytes of 0x5A with the nonce 00 01 ... 0b.
TEST_F(VaultHolder, AnImageWithAFixedKeyAndNonceDecryptsToAKnownDatabase) {
  const std::string image = fixture("known_vault_image.bin");
  // Three pages of 1,024 bytes, plus 28 bytes of framing: a 12-byte nonce in front and a 16-byte
  // tag at the end.
  ASSERT_EQ(image.size(), 3072u + 28u);
  // Opening decrypts in place, so it works on a copy; the sealed bytes are needed again below.
  std::string opened = image;
  auto plain = open_database_image_in_place(key().span(), bytes_of(opened));
  ASSERT_TRUE(plain) << plain.message();
  ASSERT_TRUE(is_plain_database(*plain));
  EXPECT_EQ((*plain)[18], 2);
  EXPECT_EQ((*plain)[19], 2);
  const AesGcmNonce nonce{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // With key and nonce fixed, AES-GCM gives the same bytes each time. The result carries
  // ciphertext and tag but no nonce, hence the comparison from byte 12 on.
  auto resealed = aes_gcm_encrypt_with(
      key().span(), nonce, "", {reinterpret_cast<const char*>(plain->data()), plain->size()});
  ASSERT_TRUE(resealed);
  EXPECT_EQ(image.substr(12), *resealed);

  kestry::test::write_file_text(ws.db_file(), image);
  auto conn = open();
  EXPECT_EQ(
      query_row_first_text(conn, "SELECT content FROM pages WHERE id = 'Known'", {}).value_or(""),
      "decrypted with the fixed key");
  // The header of the image says WAL, yet the loaded database runs with a memory journal.
  EXPECT_EQ(query_row_first_text(conn, "PRAGMA journal_mode", {}).value_or(""), "memory");
}

TEST_F(VaultHolder, DamagedImagesAreRefusedWithTheirTextAndLeftAsTheyAre) {
  const std::string image = fixture("known_vault_image.bin");
  auto flip = [&](std::size_t at) {
    std::string bytes = image;
    bytes[at] ^= 0x01;
    return bytes;
  };
  // The boundary is 28 bytes, a nonce and a tag around nothing: 27 bytes are too short to be a
  // frame, while 28 get as far as authentication and fail there.
  const std::string too_short = "Encrypted database file corrupted or too short";
  const std::string mismatch =
      "Decryption failed: authentication tag mismatch or corrupted ciphertext";
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"10 bytes", std::string(10, '\x01'), too_short},
      {"15 bytes of a plain header", std::string("SQLite format 3"), too_short},
      {"20 bytes, not a database", std::string(20, '\x02'), too_short},
      {"27 bytes", std::string(27, '\x03'), too_short},
      {"a flipped nonce bit", flip(3), mismatch},
      {"a flipped ciphertext bit", flip(12 + 100), mismatch},
      {"a flipped tag bit", flip(image.size() - 1), mismatch},
      {"the tag cut off", image.substr(0, image.size() - 16), mismatch},
      {"a byte more", image + "x", mismatch},
      {"28 bytes that do not authenticate", std::string(28, '\x04'), mismatch},
  };
  for (const Case& c : cases) {
    kestry::test::write_file_text(ws.db_file(), c.bytes);
    Status loaded = load_vault_into_memory(ws.path(), key());
    ASSERT_FALSE(loaded) << c.name;
    EXPECT_EQ(loaded.message(), c.error) << c.name;
    // The open reports SQLITE_AUTH (23), whichever of the two texts the load itself gave.
    EXPECT_EQ(open_workspace_db(ws.path()).error().code, 23) << c.name;
    EXPECT_FALSE(is_vault_holder_active(ws.path())) << c.name;
    EXPECT_EQ(kestry::test::read_file_text(ws.db_file()), c.bytes) << c.name;
  }
  // A frame that authenticates and holds nothing is an empty database.
  kestry::test::write_file_text(ws.db_file(), *seal_database_image(key().span(), ""));
  EXPECT_TRUE(load_vault_into_memory(ws.path(), key()));
  EXPECT_TRUE(query_row_exists(open(), "SELECT 1 FROM sqlite_master WHERE name = 'pages'", {}));
}

TEST_F(VaultHolder, WritesReachTheDiskOnlySealedAndLoadAgain) {
  write_page("a", "first words");
  wait_for_vault_persister();
  EXPECT_EQ(page_on_disk("a"), "first words");
  EXPECT_FALSE(fs::exists(ws.db_file().string() + "-wal"));
  EXPECT_FALSE(fs::exists(ws.db_file().parent_path() / ("kestry.tmp." + std::to_string(getpid()))));

  // With the holder gone, the next open has to load the image from disk; otherwise the query would
  // be answered from the memory that was just written.
  drop_vault_holder();
  EXPECT_EQ(
      query_row_first_text(open(), "SELECT content FROM pages WHERE id = 'a'", {}).value_or(""),
      "first words");
}

TEST_F(VaultHolder, EachLoadHasADatabaseOfItsOwn) {
  test::WorkspaceDir other;
  write_page("a", "in the first workspace");
  auto first = open();
  // Another workspace's load replaces the holder but not the database a command still uses.
  ASSERT_TRUE(open_workspace_db(other.path()));
  EXPECT_TRUE(is_vault_holder_active(other.path()));
  EXPECT_FALSE(is_vault_holder_active(ws.path()));
  EXPECT_EQ(
      query_row_first_text(first, "SELECT content FROM pages WHERE id = 'a'", {}).value_or(""),
      "in the first workspace");
  EXPECT_FALSE(
      query_row_exists(*open_workspace_db(other.path()), "SELECT 1 FROM pages WHERE id = 'a'", {}));
}

// A workspace of a hundred thousand pages comes near the 1 GiB at which a memory database stops
// growing by default; the held one may grow as the workspace does.
TEST_F(VaultHolder, TheHeldDatabaseMayGrowPastAGibibyte) {
  auto conn = open();
  sqlite3_int64 limit = -1;  // asks for the limit in force
  ASSERT_EQ(sqlite3_file_control(conn.handle(), "main", SQLITE_FCNTL_SIZE_LIMIT, &limit),
            SQLITE_OK);
  // 64 GiB, or 68,719,476,736 bytes. The cast comes before the shift because the result does not
  // fit in 32 bits.
  EXPECT_GT(limit, sqlite3_int64{64} << 30);
}

TEST_F(VaultHolder, ConcurrentWritersAndReadersNeverFindTheDatabaseLocked) {
  (void)open();
  constexpr int kWriters = 6;
  constexpr int kReaders = 3;
  constexpr int kWrites = 40;
  std::atomic<int> failures{0};
  // One slot per thread, sized before any thread starts: writers use 0 to 5 and readers 6 to 8. No
  // two threads touch the same string, so the vector needs no mutex, and it is read only after the
  // joins.
  std::vector<std::string> errors(kWriters + kReaders);
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        // Declared before the connection, so it is destroyed after it: the write lock is still
        // held when the connection closes. Readers below take no lock at all.
        WorkspaceWriteLock lock;
        auto conn = open_workspace_db(ws.path());
        auto done =
            conn ? conn->execute(
                       "INSERT INTO pages (id, title, content) VALUES (?1, ?1, ?2)",
                       {"p" + std::to_string(t) + "-" + std::to_string(i), std::string(2000, 'w')})
                 : DbResult<int64_t>(conn.error());
        if (!done) {
          ++failures;
          errors[t] = done.message();
        }
        mark_vault_dirty();
      }
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&, r] {
      for (int i = 0; i < kWrites; ++i) {
        auto conn = open_workspace_db(ws.path());
        auto count = conn ? query_row_count(*conn, "SELECT COUNT(*) FROM pages", {})
                          : DbResult<uint64_t>(conn.error());
        if (!count) {
          ++failures;
          errors[kWriters + r] = count.message();
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const std::string& error : errors) EXPECT_EQ(error, "");
  EXPECT_EQ(failures, 0);
  // Each id is unique, so no insert may be lost: 6 writers times 40 writes make 240 rows.
  wait_for_vault_persister();
  EXPECT_EQ(
      query_row_count(open(), "SELECT COUNT(*) FROM pages WHERE id LIKE 'p%'", {}).value_or(0),
      kWriters * kWrites);
  EXPECT_TRUE(page_on_disk("p0-0"));
}

TEST_F(VaultHolder, TenDirtyMarksGiveOneOrTwoSnapshots) {
  (void)open();
  // The test compares the counter with its earlier value, so snapshots written before this point
  // do not count.
  const std::uint64_t before = vault_snapshots_written();
  {
    WorkspaceWriteLock lock;
    auto conn = open();
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(conn.execute("INSERT INTO pages (id, title, content) VALUES (?1, ?1, 'x')",
                               {"m" + std::to_string(i)}));
      mark_vault_dirty();
    }
  }
  // Ten more marks after the lock is released, twenty in all. A snapshot that begins between marks
  // may miss the later ones and need a second, which is why two are allowed.
  for (int i = 0; i < 10; ++i) mark_vault_dirty();
  wait_for_vault_persister();
  const std::uint64_t written = vault_snapshots_written() - before;
  EXPECT_GE(written, 1u);
  EXPECT_LE(written, 2u);
  // The last row inserted is in the image, so merging the marks lost nothing.
  EXPECT_EQ(page_on_disk("m9"), "x");
}

TEST_F(VaultHolder, ARolledBackTransactionNeverReachesTheImage) {
  write_page("kept", "committed");
  wait_for_vault_persister();
  // Lives outside the block so that it is joined after the write lock is released; a persist that
  // waits for that lock can then finish.
  std::thread persisting;
  {
    WorkspaceWriteLock lock;
    auto conn = open();
    // A small cache makes the transaction spill its pages into the database before it ends.
    ASSERT_TRUE(conn.execute_batch("PRAGMA cache_size = 8; BEGIN"));
    // About 600 KB of text (200 rows of 3,012 characters), more than eight cache pages hold even
    // at SQLite's largest page size of 65,536 bytes.
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(conn.execute("INSERT INTO pages (id, title, content) VALUES (?1, ?1, ?2)",
                               {"r" + std::to_string(i), "ROLLED-BACK-" + std::string(3000, 'r')}));
    }
    mark_vault_dirty();
    persisting = std::thread([] { (void)persist_vault_now(); });
    // Gives the persister and the snapshot every chance to run while the transaction is open.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(conn.execute_batch("ROLLBACK"));
  }
  persisting.join();
  wait_for_vault_persister();
  auto plain = plain_on_disk();
  ASSERT_TRUE(plain);
  // Searches the raw bytes of the decrypted image rather than querying it, so text left behind in
  // free pages would be found too.
  EXPECT_EQ(plain->find("ROLLED-BACK-"), std::string::npos);
  EXPECT_EQ(page_on_disk("kept"), "committed");
}

TEST_F(VaultHolder, WithoutAKeyASnapshotFailsAndKeepsTheChangesDirty) {
  write_page("a", "sealed");
  wait_for_vault_persister();
  const std::string before = kestry::test::read_file_text(ws.db_file());
  {
    WorkspaceWriteLock lock;
    auto conn = open();
    ASSERT_TRUE(conn.execute("UPDATE pages SET content = 'changed' WHERE id = 'a'"));
  }
  // The key goes before the mark. In the other order the persister could seal the change while it
  // still had the key.
  lose_key();
  mark_vault_dirty();
  wait_for_vault_persister();
  // The direct call returns the error that the persister's own attempt in the background does not
  // show to the test.
  Status persisted = persist_vault_now();
  ASSERT_FALSE(persisted);
  EXPECT_EQ(persisted.message(), "Kestry vault is locked. Authentication required.");
  EXPECT_TRUE(is_vault_dirty());
  EXPECT_EQ(kestry::test::read_file_text(ws.db_file()), before);
  restore_key();
  mark_vault_dirty();
  wait_for_vault_persister();
  EXPECT_FALSE(is_vault_dirty());
  EXPECT_EQ(page_on_disk("a"), "changed");
}

TEST_F(VaultHolder, AFailedWriteKeepsTheOldImageWholeAndTheChangesDirty) {
  write_page("a", "old");
  wait_for_vault_persister();
  const std::string before = kestry::test::read_file_text(ws.db_file());
  {
    WorkspaceWriteLock lock;
    // Left unmarked, so the persister is not asked to save the change before the faults are in
    // place.
    ASSERT_TRUE(open().execute("UPDATE pages SET content = 'new' WHERE id = 'a'"));
  }
  struct Case {
    FileStep step;
    const char* starts;
  } cases[] = {
      {FileStep::open, "Failed to open temp file for vault persistence: No space left on device"},
      {FileStep::write, "Failed to write ciphertext to temp file: No space left on device"},
      {FileStep::sync, "Failed to flush temp file to disk: No space left on device"},
      {FileStep::rename, "Atomic file replace failed: No space left on device"},
  };
  for (const Case& c : cases) {
    inject_file_fault_for_tests(c.step, ENOSPC);
    Status persisted = persist_vault_now();
    // Cleared before the assertions, since a failing ASSERT leaves the test at once and would
    // leave the fault set.
    clear_file_faults_for_tests();
    ASSERT_FALSE(persisted) << c.starts;
    EXPECT_TRUE(persisted.message().starts_with(c.starts)) << persisted.message();
    EXPECT_TRUE(is_vault_dirty()) << c.starts;
    EXPECT_EQ(kestry::test::read_file_text(ws.db_file()), before) << c.starts;
  }
  // Nothing is written or marked again: the change has outlasted four failed attempts in memory.
  ASSERT_TRUE(persist_vault_now());
  EXPECT_EQ(page_on_disk("a"), "new");
}

TEST_F(VaultHolder, AFolderBrieflyAwayKeepsTheHolderAndFails) {
  write_page("a", "kept in memory");
  wait_for_vault_persister();
  const fs::path kestry = ws.db_file().parent_path();
  const fs::path away = kestry.parent_path() / "away";
  fs::rename(kestry, away);
  Status persisted = persist_vault_now();
  ASSERT_FALSE(persisted);
  EXPECT_EQ(persisted.message(), "Workspace directory or .kestry does not exist on disk");
  EXPECT_TRUE(is_vault_dirty());
  fs::rename(away, kestry);
  // Asked before the next write, whose open could load a new holder. No open is made while the
  // folder is away, because that would drop the holder.
  ASSERT_TRUE(is_vault_holder_active(ws.path()));
  write_page("b", "after the folder came back");
  wait_for_vault_persister();
  EXPECT_EQ(page_on_disk("a"), "kept in memory");
  EXPECT_EQ(page_on_disk("b"), "after the folder came back");
}

TEST_F(VaultHolder, LeavingTheWorkspacePersistsItsHolder) {
  test::set_configured_workspace(ws.path());
  write_page("a", "before");
  wait_for_vault_persister();
  {
    WorkspaceWriteLock lock;
    auto conn = open();
    // No mark: only the release writes this.
    ASSERT_TRUE(conn.execute("UPDATE pages SET content = 'at the release' WHERE id = 'a'"));
  }
  release_workspace_db();
  EXPECT_FALSE(is_vault_holder_active(ws.path()));
  // There is no wait for the persister here, so the image must be complete when the release
  // returns.
  EXPECT_EQ(page_on_disk("a"), "at the release");
}

TEST_F(VaultHolder, ClosingPersistsAndDropsTheHolder) {
  write_page("a", "before the lock");
  {
    WorkspaceWriteLock lock;
    ASSERT_TRUE(open().execute("UPDATE pages SET content = 'at the lock' WHERE id = 'a'"));
  }
  close_vault_holder();
  EXPECT_FALSE(is_vault_holder_active(ws.path()));
  EXPECT_EQ(page_on_disk("a"), "at the lock");
}

// Stands in for the sealing of the workspace's other files: it records the folder of each seal
// call and the size of the latest key, touches no file and reports success.
class CountingSealing final : public VaultFileSealing {
 public:
  Status seal_workspace_files(const std::string& folder, const SecretBytes& key) override {
    folders.push_back(folder);
    key_size = key.size();
    return {};
  }
  Status unseal_workspace_files(const std::string&, const SecretBytes&) override { return {}; }
  std::vector<std::string> folders;
  std::size_t key_size = 0;
};

TEST_F(VaultHolder, APlainLegacyFileIsSealedAtOnceWithItsFiles) {
  // Without a vault setup the workspace opens as a plain file in WAL mode, which makes the legacy
  // state this test starts from.
  install_vault_setup(nullptr);
  {
    WorkspaceWriteLock lock;
    auto conn = open();
    ASSERT_TRUE(
        conn.execute("INSERT INTO pages (id, title, content) VALUES ('old', 'old', 'plain')"));
  }
  // The log outlasts the closed connection, so the new row may still be only there, and the load
  // has to take it in along with the main file.
  ASSERT_TRUE(fs::exists(ws.db_file().string() + "-wal"));
  auto sealing = std::make_shared<CountingSealing>();
  install_vault_file_sealing(sealing);
  install_vault_setup(std::make_shared<test::FakeVaultSetUp>());

  EXPECT_EQ(
      query_row_first_text(open(), "SELECT content FROM pages WHERE id = 'old'", {}).value_or(""),
      "plain");
  install_vault_file_sealing(nullptr);
  // The helper returns nothing for an unsealed file, so finding the page also shows that the file
  // on disk is now encrypted.
  EXPECT_EQ(page_on_disk("old"), "plain");
  EXPECT_FALSE(fs::exists(ws.db_file().string() + "-wal"));
  EXPECT_FALSE(fs::exists(ws.db_file().string() + "-shm"));
  ASSERT_EQ(sealing->folders.size(), 1u);
  EXPECT_EQ(sealing->folders[0], ws.path());
  EXPECT_EQ(sealing->key_size, 32u);
}

}  // namespace
}  // namespace kestry::db
