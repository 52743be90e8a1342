// Tar archives for update tests, member by member, written with libarchive: files with their
// mode, folders, symbolic links, and names exactly as given (absolute and ".." ones too).
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestry::test {

// The kind comes from the fields in a fixed order: a non-empty `link_target` makes a link even
// when `folder` is set, and a member with neither is a regular file.
struct TarMember {
  std::string name;
  std::string content;           // for a file
  // Used for regular files only; links are written with 0777 and folders with 0755.
  unsigned mode = 0644;
  std::string link_target;       // non-empty: a symbolic link
  bool folder = false;
};

inline void write_tar(const std::filesystem::path& file, const std::vector<TarMember>& members) {
  std::unique_ptr<archive, decltype(&archive_write_free)> out(archive_write_new(),
                                                              archive_write_free);
  // Restricted pax writes plain ustar headers and adds extended ones only where a member needs
  // them, such as for a very long name.
  archive_write_set_format_pax_restricted(out.get());
  if (archive_write_open_filename(out.get(), file.c_str()) != ARCHIVE_OK) std::abort();
  for (const auto& member : members) {
    // A fresh entry for each member, so no type, size or link target carries over from the one
    // before.
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                        archive_entry_free);
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    if (!member.link_target.empty()) {
      archive_entry_set_filetype(entry.get(), AE_IFLNK);
      archive_entry_set_symlink(entry.get(), member.link_target.c_str());
      archive_entry_set_perm(entry.get(), 0777);
    } else if (member.folder) {
      archive_entry_set_filetype(entry.get(), AE_IFDIR);
      archive_entry_set_perm(entry.get(), 0755);
    } else {
      archive_entry_set_filetype(entry.get(), AE_IFREG);
      archive_entry_set_perm(entry.get(), member.mode);
      // The size goes into the header, which comes before the data, so it must be set before the
      // header is written.
      archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.content.size()));
    }
    if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK) std::abort();
    if (!member.content.empty()) {
      archive_write_data(out.get(), member.content.data(), member.content.size());
    }
  }
  archive_write_close(out.get());
}

}  // namespace kestry::test
