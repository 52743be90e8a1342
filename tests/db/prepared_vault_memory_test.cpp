/*
 * Checks that loading a sealed database into memory gives the same result whether or not the
 * memory was prepared beforehand. Each test writes an image to the workspace's database file, may
 * start a preparation from it, then loads with the key and looks at the bytes, the status or the
 * holder. The file may change between preparation and load, so the load must go by what is on disk
 * then. The loaded database stays in a holder shared by later calls, which the comparing helpers
 * drop before the next load.
 */
#include "db/prepared_vault_memory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "db/schema.h"
#include "db/vault_holder.h"
#include "db/vault_load.h"
#include "db/vault_test_support.h"
#include "support/temp_dir.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

class PreparedVaultMemoryTest : public test::UnlockedVault {
 protected:
  // The sealed image of a workspace database of `pages` pages of 4 KB each.
  std::string sealed_with(int pages) {
    kestry::test::TempDir scratch("kestry-prepared");
    const fs::path file = scratch.path() / "plain.db";
    {
      // The inner scope ends the connection before the file is read below, so that the rows are in
      // the main file and not in a journal beside it.
      auto conn = Connection::open(file.string());
      EXPECT_TRUE(conn);
      EXPECT_TRUE(ensure_workspace_schema(*conn));
      // Each content is 2048 zero bytes written as hex, thus 4096 characters; 1200 pages give
      // 4,915,200 bytes of content alone.
      EXPECT_TRUE(conn->execute(
          "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < ?1)"
          " INSERT INTO pages (id, title, content) SELECT 'p' || k, 'p' || k,"
          " hex(zeroblob(2048)) FROM n",
          {static_cast<int64_t>(pages)}));
    }
    return *seal_database_image(key().span(), kestry::test::read_file_text(file));
  }

  // The bytes of the loaded database as SQLite holds them. A load that makes a fresh schema
  // stamps its default rows with the time of day, so two loads a second apart differ only there:
  // the stamps ("YYYY-MM-DD HH:MM:SS", always that long) are blanked.
  std::string loaded_bytes() {
    Connection conn = open();
    sqlite3_int64 size = 0;
    // With flags 0 SQLite allocates a copy that the caller owns, so it is copied into the string
    // and then released with sqlite3_free.
    unsigned char* data = sqlite3_serialize(conn.handle(), "main", &size, 0);
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    sqlite3_free(data);
    return without_time_stamps(std::move(bytes));
  }
  static std::string without_time_stamps(std::string bytes) {
    // A "d" stands for one digit and other characters for themselves, 19 in all.
    constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    const auto stamp_at = [&](std::size_t at) {
      for (std::size_t i = 0; i < kShape.size(); ++i) {
        const char c = bytes[at + i];
        if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i]) return false;
      }
      return true;
    };
    // The bound keeps stamp_at, which reads 19 bytes from its start, inside the buffer.
    for (std::size_t at = 0; at + kShape.size() <= bytes.size(); ++at) {
      if (bytes[at] >= '0' && bytes[at] <= '9' && stamp_at(at)) {
        // 19 bytes become 19 zeros, so later offsets do not move; the jump of 18 and the loop's
        // own step then pass the whole stamp.
        bytes.replace(at, kShape.size(), kShape.size(), '0');
        at += kShape.size() - 1;
      }
    }
    return bytes;
  }

  // Loads `then` from disk after the memory was prepared for `first`.
  std::string load_prepared_for(const std::optional<std::string>& first,
                                const std::optional<std::string>& then) {
    put(first);
    auto prepared = PreparedVaultMemory::start(ws.path());
    // Waiting before the file is swapped makes sure the preparation saw the first image and not
    // the second.
    prepared.wait();
    put(then);
    EXPECT_TRUE(load_vault_into_memory(ws.path(), key(), std::move(prepared)));
    std::string bytes = loaded_bytes();
    // The bytes must be taken before this, as they are read through the held database; dropping it
    // makes the next load start from disk.
    drop_vault_holder();
    return bytes;
  }
  std::string load_plain(const std::optional<std::string>& image) {
    put(image);
    EXPECT_TRUE(load_vault_into_memory(ws.path(), key()));
    std::string bytes = loaded_bytes();
    drop_vault_holder();
    return bytes;
  }
  void put(const std::optional<std::string>& image) {
    if (image) {
      kestry::test::write_file_text(ws.db_file(), *image);
    } else {
      // Removing a file that is not there is no error, so this works from either state.
      fs::remove(ws.db_file());
    }
  }
};

TEST_F(PreparedVaultMemoryTest, APreparedLoadHoldsWhatAPlainLoadHolds) {
  // Over 4 MB, so that the fill takes more than one step.
  const std::string large = sealed_with(1200);
  const std::string small = sealed_with(3);
  struct Case {
    const char* name;
    std::optional<std::string> prepared_for;
    std::optional<std::string> loaded;
  } cases[] = {
      {"the image prepared for", large, large},
      {"a shorter image", large, small},
      {"a longer image", small, large},
      {"the file gone", large, std::nullopt},
      {"an empty frame", large, *seal_database_image(key().span(), "")},
      {"nothing prepared for a missing file", std::nullopt, small},
  };
  // Whole databases are compared, so bytes left over from a larger prepared image would show in "a
  // shorter image".
  for (const Case& c : cases) {
    const std::string expected = load_plain(c.loaded);
    EXPECT_EQ(load_prepared_for(c.prepared_for, c.loaded), expected) << c.name;
  }
}

// The image is opened a piece at a time: damage past the first piece still refuses the whole
// image, prepared or not, and leaves no database behind.
TEST_F(PreparedVaultMemoryTest, DamagePastTheFirstPieceRefusesTheImage) {
  const std::string large = sealed_with(1200);
  std::string flipped = large;
  // Offset 3,145,728 is the first byte of the fourth 1 MiB piece; the cut below, at 2,621,440,
  // falls halfway through the third.
  flipped[3u << 20] ^= 0x01;
  const std::string mismatch =
      "Decryption failed: authentication tag mismatch or corrupted ciphertext";
  const std::pair<const char*, std::string> cases[] = {
      {"a flipped bit in the fourth piece", flipped},
      {"cut short in its third piece", large.substr(0, 5u << 19)},
  };
  for (const auto& [name, bytes] : cases) {
    for (const bool prepare : {false, true}) {
      put(bytes);
      // Left as constructed, this stands for a load without preparation. When one is started there
      // is no wait, so the load may receive it unfinished.
      PreparedVaultMemory prepared;
      if (prepare) prepared = PreparedVaultMemory::start(ws.path());
      Status loaded = load_vault_into_memory(ws.path(), key(), std::move(prepared));
      ASSERT_FALSE(loaded) << name << (prepare ? ", prepared" : "");
      EXPECT_EQ(loaded.message(), mismatch) << name;
      EXPECT_FALSE(is_vault_holder_active(ws.path())) << name;
    }
  }
}

TEST_F(PreparedVaultMemoryTest, NothingIsPreparedForAMissingEmptyOrPlainFile) {
  EXPECT_FALSE(PreparedVaultMemory::start(ws.path()).take());
  kestry::test::write_file_text(ws.db_file(), "");
  EXPECT_FALSE(PreparedVaultMemory::start(ws.path()).take());
  // The explicit length 16 keeps the header's closing NUL, which a plain literal would lose; the
  // zeros fill it up to 4096 bytes.
  kestry::test::write_file_text(ws.db_file(), std::string("SQLite format 3\0", 16) +
                                                  std::string(4080, '\0'));
  EXPECT_FALSE(PreparedVaultMemory::start(ws.path()).take());
  kestry::test::write_file_text(ws.db_file(), sealed_with(1));
  auto prepared = PreparedVaultMemory::start(ws.path()).take();
  ASSERT_TRUE(prepared);
  // The recorded size is that of the whole sealed file, not of the database inside it.
  EXPECT_EQ(prepared->sealed_size, fs::file_size(ws.db_file()));
}

TEST_F(PreparedVaultMemoryTest, ADroppedPreparationStops) {
  // A large image makes it likely that the preparation is still running when the block below
  // destroys it.
  kestry::test::write_file_text(ws.db_file(), sealed_with(1200));
  { auto prepared = PreparedVaultMemory::start(ws.path()); }
  EXPECT_TRUE(load_vault_into_memory(ws.path(), key()));
}

}  // namespace
}  // namespace kestry::db
