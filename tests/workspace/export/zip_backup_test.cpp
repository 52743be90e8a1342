// The ZIP backup read back with libarchive: the folder's entries, the format's earliest time,
// a database snapshot that opens on its own, and an archive that never holds itself.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "db/query.h"
#include "support/workspace_commands.h"

namespace kestry::test {
namespace {

namespace fs = std::filesystem;
using Path = fs::path;

// Entry name -> content ("" for folders).
std::map<std::string, std::string> read_zip(const Path& file) {
  // Keyed by name, so an entry stored twice would show up once; the snapshot test compares the
  // size with the number of central directory records to notice that.
  std::map<std::string, std::string> entries;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  EXPECT_EQ(archive_read_open_filename(a, file.c_str(), 1 << 16), ARCHIVE_OK);
  archive_entry* entry = nullptr;
  // End of archive and read errors both end the loop, so a damaged archive shows as missing
  // entries.
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    std::string content;
    char buffer[8192];
    for (la_ssize_t n; (n = archive_read_data(a, buffer, sizeof buffer)) > 0;)
      content.append(buffer, static_cast<size_t>(n));
    // The path belongs to the entry, which the next header reuses; the map key is a copy.
    entries[archive_entry_pathname(entry)] = content;
  }
  // This also releases the entry lent by the header calls, so it needs no free of its own.
  archive_read_free(a);
  return entries;
}

// The DOS time and date of every central directory record.
std::vector<std::pair<uint16_t, uint16_t>> dos_times(const Path& file) {
  const std::string bytes = read_file_text(file);
  // Reads two bytes, low byte first: 0x21 then 0x00 gives 33. The casts to uint8_t keep bytes
  // above 0x7F from being sign-extended.
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
  };
  std::vector<std::pair<uint16_t, uint16_t>> times;
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    // In a central directory record the time is at offset 12 and the date at 14, counted from the
    // signature.
    times.emplace_back(u16(at + 12), u16(at + 14));
  }
  return times;
}

// Reports a vault for whatever it is asked, so the export takes its vault path without a real
// vault being created.
class VaultIsSetUp final : public db::VaultSetup {
 public:
  bool is_set_up(const std::optional<std::string>&) override { return true; }
};

class ZipBackup : public WorkspaceCommands {
 protected:
  Path workspace_with_content() {
    const Path root = make_workspace();
    // A folder without files reaches the archive only if folders get entries of their own.
    fs::create_directories(root / "Empty");
    fs::create_directories(root / "Projects");
    write_file_text(root / "Projects" / "Plan.md", "# Plan");
    auto conn = db::open_workspace_db(root.string());
    EXPECT_TRUE(conn);
    EXPECT_TRUE(conn->execute_batch(
        "INSERT INTO pages (id, title, content) VALUES ('Fresh', 'Fresh', 'in the log')"));
    return root;
  }
  std::string export_to(const Path& output) {
    // The answer is queued before the call because the command asks for the path while it runs.
    h_.fakes.dialogs.push_file_answer(output.string());
    return call("export_vault_zip");
  }
};

TEST_F(ZipBackup, HoldsTheFolderWithASnapshotOfTheDatabase) {
  const Path root = workspace_with_content();
  // Without a log file on disk, finding the row in the snapshot later would prove nothing.
  ASSERT_TRUE(fs::exists(root / ".kestry" / "kestry.db-wal"));
  const Path output = root / "backup.zip";  // saved inside the workspace itself
  EXPECT_EQ(export_to(output), "ok " + dump_json(Json(output.string())));

  const auto entries = read_zip(output);
  for (const char* name :
       {".kestry/", ".kestry/kestry.db", "Empty/", "Projects/", "Projects/Plan.md", "Welcome.md"}) {
    EXPECT_TRUE(entries.count(name)) << name;
  }
  EXPECT_EQ(entries.at("Projects/Plan.md"), "# Plan");
  for (const char* absent : {"backup.zip", ".kestry/kestry.db-wal", ".kestry/kestry.db-shm"})
    EXPECT_FALSE(entries.count(absent)) << absent;

  const auto times = dos_times(output);
  // Equal counts mean that each name has exactly one record.
  EXPECT_EQ(times.size(), entries.size());
  for (const auto& [time, date] : times) {
    EXPECT_EQ(time, 0);
    // Years since 1980 start at bit 9, the month at bit 5, the day at bit 0: 0 + 32 + 1 = 33.
    EXPECT_EQ(date, (0 << 9) | (1 << 5) | 1);  // 1980-01-01
  }

  // The snapshot opens on its own and holds what was only in the write-ahead log.
  const Path copy = dir() / "restored.db";
  // Only the main database file is restored, without a log beside it, so the row must already be
  // inside.
  write_file_text(copy, entries.at(".kestry/kestry.db"));
  auto conn = db::Connection::open(copy.string());
  ASSERT_TRUE(conn);
  EXPECT_EQ(db::query_text_list(*conn, "SELECT content FROM pages WHERE id = 'Fresh'", {}),
            std::vector<std::string>{"in the log"});
  EXPECT_FALSE(fs::exists(dir() / "restored.db-wal") &&
               fs::file_size(dir() / "restored.db-wal") > 0);
}

TEST_F(ZipBackup, UnderAVaultTheImageGoesInAsItIsOnDisk) {
  const Path root = workspace_with_content();
  // Installed after the content is written, so the workspace is built as an ordinary one and only
  // the export sees the vault.
  db::install_vault_setup(std::make_shared<VaultIsSetUp>());
  const Path output = dir() / "vault.zip";
  ASSERT_EQ(export_to(output), "ok " + dump_json(Json(output.string())));
  EXPECT_EQ(read_zip(output).at(".kestry/kestry.db"),
            read_file_text(root / ".kestry" / "kestry.db"));
}

TEST_F(ZipBackup, CancellingOrNoWorkspaceWritesNothing) {
  EXPECT_EQ(call("export_vault_zip"), "error No workspace configured");
  workspace_with_content();
  // An empty answer stands for a dialog the user closed.
  h_.fakes.dialogs.push_file_answer(std::nullopt);
  EXPECT_EQ(call("export_vault_zip"), "error Export cancelled");
  const auto requests = h_.fakes.dialogs.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().title, "Export Workspace ZIP Backup");
  EXPECT_EQ(requests.back().file_name->rfind("kestry-workspace-backup-", 0), 0u);
  EXPECT_EQ(requests.back().filters.at(0).name, "ZIP Archive");
  EXPECT_EQ(call("export_vault_zip").rfind("error", 0), 0u);  // nothing scripted: cancelled
}

}  // namespace
}  // namespace kestry::test
