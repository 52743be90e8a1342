/*
 * Walks ZIP and tar archives through libarchive and hands each entry to a visitor. The file and
 * memory variants differ only in how they attach the bytes; walk_entries does the rest, from
 * setting the locale to stepping through the headers. Entries share the one archive handle, so a
 * visitor must read an entry's data during its own call, before the next header moves the handle
 * on. Counting is the same walk with a visitor that reads no data.
 */
#include "importer/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "common/atomic_file.h"
#include "common/unicode.h"
#include "common/unique_fd.h"
#include "importer/entry_names.h"

namespace kestry::importer {
namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

// libarchive converts names flagged UTF-8 to the locale's character set and hands others over
// as their bytes; in a UTF-8 locale the first stay UTF-8, so every name arrives unchanged.
class Utf8ThreadLocale {
 public:
  // uselocale changes the calling thread only, unlike setlocale. If the locale cannot be created,
  // the thread keeps its present one and the destructor has nothing to undo.
  Utf8ThreadLocale() : mine_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (mine_ != static_cast<locale_t>(0)) previous_ = uselocale(mine_);
  }
  ~Utf8ThreadLocale() {
    if (mine_ == static_cast<locale_t>(0)) return;
    // The previous locale must be back in force before this one is freed, since a locale in use
    // may not be freed.
    uselocale(previous_);
    freelocale(mine_);
  }
  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t mine_;
  locale_t previous_ = static_cast<locale_t>(0);
};

std::string reader_error(archive* a) {
  const char* text = archive_error_string(a);
  return text ? sanitize_utf8(text) : std::string("Unknown archive error");
}

class LibarchiveEntry final : public ArchiveEntry {
 public:
  // The name is copied because libarchive owns the entry and its strings. A missing name becomes
  // an empty one, and whatever is not a directory, links included, counts as a file.
  LibarchiveEntry(archive* a, archive_entry* entry, ArchiveFormat format) : archive_(a) {
    const char* raw = archive_entry_pathname(entry);
    const std::string_view bytes = raw ? raw : "";
    name_ = format == ArchiveFormat::zip ? zip_name_text(bytes) : sanitize_utf8(bytes);
    kind_ = archive_entry_filetype(entry) == AE_IFDIR ? EntryKind::directory : EntryKind::file;
  }

  const std::string& name() const override { return name_; }
  EntryKind kind() const override { return kind_; }

  Result<EntryData> read(uint64_t cap) override {
    EntryData data;
    char piece[kReadPiece];
    for (;;) {
      const la_ssize_t got = archive_read_data(archive_, piece, sizeof piece);
      // Warnings are negative too, so a warning while reading data fails the read, whereas
      // walk_entries lets one on a header pass.
      if (got < 0) return fail(reader_error(archive_));
      // Reaching the cap is not an error here: the data gathered so far is returned just as at the
      // end of the entry.
      if (got == 0 || !append_within_cap(data, {piece, static_cast<std::size_t>(got)}, cap))
        return data;
    }
  }

 private:
  archive* archive_;
  std::string name_;
  EntryKind kind_ = EntryKind::file;
};

using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// Only the expected format is enabled, so libarchive does not try others. A null result means the
// reader could not be allocated, which walk_entries reports.
ArchivePtr new_reader(ArchiveFormat format) {
  ArchivePtr a(archive_read_new());
  if (!a) return a;
  if (format == ArchiveFormat::zip) {
    archive_read_support_format_zip_seekable(a.get());
  } else {
    archive_read_support_format_tar(a.get());
  }
  return a;
}

// The walk over a reader that `open` has attached to its bytes.
Status walk_entries(ArchiveFormat format, const ArchiveErrorTexts& texts,
                    const std::function<int(archive*)>& open, const EntryVisitor& visit) {
  // Set before any header is read, because names are converted then. Declared before the reader,
  // it is also destroyed after it.
  Utf8ThreadLocale utf8;
  ArchivePtr a = new_reader(format);
  if (!a) return fail(texts.read + "out of memory");
  if (open(a.get()) != ARCHIVE_OK) return fail(texts.read + reader_error(a.get()));

  bool first = true;
  for (;;) {
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) return {};
    // libarchive's failure codes lie below ARCHIVE_WARN. A mere warning still comes with a usable
    // entry, which is visited like the others.
    if (rc < ARCHIVE_WARN) {
      // The "read" text marks an archive that gave no entry at all; once one has been visited, the
      // reader's text stands alone.
      if (first) return fail(texts.read + reader_error(a.get()));
      return fail(reader_error(a.get()));
    }
    first = false;
    LibarchiveEntry current(a.get(), entry, format);
    // A visitor may leave data unread, as the next header call skips what remains.
    if (auto visited = visit(current); !visited) return visited;
  }
}

}  // namespace

ArchiveErrorTexts archive_error_texts(const std::string& label) {
  return {"Failed to open " + label + " archive: ", "Failed to read " + label + " archive: "};
}

Status for_each_archive_entry(const std::string& path, ArchiveFormat format,
                              const ArchiveErrorTexts& texts, const EntryVisitor& visit) {
  // The descriptor stays owned here, since archive_read_open_fd does not close it. It outlives the
  // reader, which is freed inside walk_entries.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    return fail(texts.open + describe_os_error(std::error_code(errno, std::generic_category())));
  return walk_entries(format, texts,
                      [&](archive* a) { return archive_read_open_fd(a, fd.get(), 64 * 1024); },
                      visit);
}

Status for_each_archive_entry_in(std::string_view bytes, ArchiveFormat format,
                                 const ArchiveErrorTexts& texts, const EntryVisitor& visit) {
  return walk_entries(format, texts,
                      [&](archive* a) {
                        return archive_read_open_memory(a, bytes.data(), bytes.size());
                      },
                      visit);
}

namespace {

// Takes the walk as a function so that both sources share the counting. A walk that fails part way
// gives its error, not the count so far.
Result<uint64_t> counted(const std::function<Status(const EntryVisitor&)>& walk) {
  uint64_t count = 0;
  auto walked = walk([&](ArchiveEntry&) -> Status {
    ++count;
    return {};
  });
  if (!walked) return walked.error();
  return count;
}

}  // namespace

Result<uint64_t> count_archive_entries(const std::string& path, ArchiveFormat format,
                                       const ArchiveErrorTexts& texts) {
  return counted([&](const EntryVisitor& visit) {
    return for_each_archive_entry(path, format, texts, visit);
  });
}

Result<uint64_t> count_archive_entries_in(std::string_view bytes, ArchiveFormat format,
                                          const ArchiveErrorTexts& texts) {
  return counted([&](const EntryVisitor& visit) {
    return for_each_archive_entry_in(bytes, format, texts, visit);
  });
}

}  // namespace kestry::importer
