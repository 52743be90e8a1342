/*
 * Builds the ZIP backup in two stages: first the database is brought into a state fit for copying,
 * then the folder is walked and each entry is streamed into the archive through libarchive.
 * `ZipWriter` owns the archive handle, and `TempSnapshot` owns the temporary database copy for as
 * long as the walk needs it. The order matters: database errors are returned before the output
 * file is opened, so they leave an existing file at that path untouched.
 */
#include "workspace/export/zip_backup.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "common/random.h"
#include "config/app_data_dir.h"
#include "db/database_snapshot.h"
#include "db/vault_persist.h"
#include "db/vault_setup.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

// Frees the handle on every return path, also when `close` was not reached.
struct ArchiveFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// The earliest time a ZIP entry can carry, as local time (ZIP times have no zone).
time_t earliest_zip_time() {
  std::tm tm{};
  // `tm_year` counts from 1900, so 80 means 1980, and months count from 0.
  tm.tm_year = 80;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  // A negative value lets `mktime` find out whether daylight saving time applied on that date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// A temporary file of the application data folder, removed when dropped.
class TempSnapshot {
 public:
  // The process id and a random number keep the names of simultaneous backups apart. Only the
  // folder is created here; the file itself comes from the snapshot writer. A failure to create
  // the folder is left to show up there.
  TempSnapshot()
      : path_(config::app_data_dir() / ("workspace-backup-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(random_u32()) + ".tmp")) {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
  }
  ~TempSnapshot() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Compares the files themselves rather than the path text, so another spelling of the same path or
// a link to it still matches. When the comparison fails with an error the answer is false.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

class ZipWriter {
 public:
  explicit ZipWriter(archive* a) : archive_(a) {}

  std::string error_text() const {
    const char* text = archive_error_string(archive_.get());
    return text ? text : "unknown archive error";
  }

  Status add_folder(const std::string& name) {
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    // The trailing slash is how ZIP marks a folder entry.
    archive_entry_set_pathname_utf8(entry.get(), (name + "/").c_str());
    archive_entry_set_filetype(entry.get(), AE_IFDIR);
    archive_entry_set_perm(entry.get(), 0755);
    archive_entry_set_mtime(entry.get(), earliest_zip_time(), 0);
    if (archive_write_header(archive_.get(), entry.get()) != ARCHIVE_OK) return fail(error_text());
    return {};
  }

  Status add_file(const std::string& name, const fs::path& source) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return fail("Failed to open " + source.string());
    std::error_code ec;
    const auto size = fs::file_size(source, ec);
    if (ec) return fail(ec.message());
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // The size goes into the entry before the header is written, which is why it is taken before
    // any content is read.
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry.get(), earliest_zip_time(), 0);
    if (archive_write_header(archive_.get(), entry.get()) != ARCHIVE_OK) return fail(error_text());
    std::vector<char> buffer(1 << 16);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read usually comes up short and sets the stream's end state, yet its bytes still
      // count: a file of 100000 bytes gives 65536 and then 34464, and only after writing those
      // does the loop end.
      const std::streamsize got = in.gcount();
      if (got > 0 &&
          archive_write_data(archive_.get(), buffer.data(), static_cast<size_t>(got)) < 0)
        return fail(error_text());
    }
    // Reaching the end also stops the loop; only `bad` tells a real read error from it.
    if (in.bad()) return fail("Failed to read " + source.string());
    if (archive_write_finish_entry(archive_.get()) != ARCHIVE_OK) return fail(error_text());
    return {};
  }

  // Writes the ZIP's central directory, without which the archive is incomplete. It is called
  // explicitly because the deleter discards any error.
  Status close() {
    if (archive_write_close(archive_.get()) != ARCHIVE_OK)
      return fail("Failed to finalize zip: " + error_text());
    return {};
  }

 private:
  std::unique_ptr<archive, ArchiveFree> archive_;
};

}  // namespace

std::string default_backup_file_name(int64_t now_unix_ms) {
  // Whole seconds are enough for the name: 1700000000123 ms becomes 1700000000 s.
  const time_t seconds = static_cast<time_t>(now_unix_ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return std::string("kestry-workspace-backup-") + text + ".zip";
}

Status write_workspace_zip(const std::string& workspace, const std::string& output) {
  const fs::path root(workspace);
  const fs::path db_file = root / db::kKestryDirName / db::kDbFileName;
  const bool under_vault = db::is_vault_set_up(workspace);

  // Stays empty under a vault or when there is no database file, which turns off all the snapshot
  // rules in the walk below. Declared before `zip`, so the temporary file is removed after the
  // archive handle is freed.
  std::optional<TempSnapshot> snapshot;
  if (under_vault) {
    if (auto persisted = db::persist_vault_now(); !persisted) return persisted;
  } else if (fs::exists(db_file)) {
    auto conn = db::open_workspace_db(workspace);
    if (!conn) return fail(conn.message());
    snapshot.emplace();
    if (auto made = db::write_database_snapshot(*conn, snapshot->path()); !made) return made;
  }

  archive* raw = archive_write_new();
  if (!raw) return fail("Failed to create zip file: out of memory");
  // Takes ownership at once, so the returns below need no cleanup; `raw` is only borrowed from
  // here on.
  ZipWriter zip(raw);
  if (archive_write_set_format_zip(raw) != ARCHIVE_OK ||
      archive_write_set_options(raw, "zip:compression=deflate,zip:hdrcharset=UTF-8") !=
          ARCHIVE_OK ||
      archive_write_open_filename(raw, output.c_str()) != ARCHIVE_OK) {
    return fail("Failed to create zip file: " + zip.error_text());
  }

  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) return fail(ec.message());
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return fail(ec.message());
    const fs::path& path = it->path();
    const std::string name = path.lexically_relative(root).generic_string();
    // The output file already exists at this point, since opening the archive created it, so it
    // can be recognised when it lies inside the workspace. The snapshot is skipped likewise, in
    // case the application data folder lies inside the workspace too.
    if (same_file(path, output) || (snapshot && same_file(path, snapshot->path()))) continue;
    if (snapshot && (name == ".kestry/kestry.db-wal" || name == ".kestry/kestry.db-shm")) continue;
    std::error_code kind_ec;
    const fs::file_status status = fs::status(path, kind_ec);
    // What is neither a folder nor a regular file, such as a dangling link, adds no entry; the
    // default status counts as success and the walk goes on.
    Status added;
    if (fs::is_directory(status)) {
      added = zip.add_folder(name);
    } else if (fs::is_regular_file(status)) {
      const bool is_live_db = snapshot && name == ".kestry/kestry.db";
      // The snapshot's content is stored under the live database's name, so the unpacked folder
      // has its database in the usual place.
      added = zip.add_file(name, is_live_db ? snapshot->path() : path);
    }
    if (!added) return added;
  }
  // A failed `increment` turns the iterator into the end iterator and so leaves the loop; without
  // this test a walk cut short would pass for a complete backup.
  if (ec) return fail(ec.message());
  return zip.close();
}

}  // namespace kestry::workspace
