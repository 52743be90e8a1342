/*
 * Replaces an installed program folder with the contents of an archive and starts a program from
 * it. Command-line arguments become one request; applying it waits for the given process, unpacks
 * into a sibling folder, swaps by two renames and spawns the result. The order matters: until the
 * first rename the install folder is untouched, and the previous release is deleted only once the
 * new one holds its name.
 */
#include "platform/linux/update_apply.h"

#include <archive.h>
#include <archive_entry.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace kestry::platform::linux {
namespace {

namespace fs = std::filesystem;

struct ArchiveReadFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct ArchiveWriteFree {
  void operator()(archive* a) const { archive_write_free(a); }
};

// Why a member may not be unpacked, or nothing.
std::optional<std::string> refused_member(archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  const std::string name = raw ? raw : "";
  if (name.empty()) return "a member without a name";
  if (name.front() == '/') return "the absolute name " + name;
  // Compares whole components, so "a/../b" is refused at its second step, while "a/..b" passes
  // because "..b" is an ordinary name.
  std::string_view rest = name;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    if (rest.substr(0, slash) == "..") return "the name " + name + " leaves the folder";
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // A hard link is recorded apart from the file type, so the type test below could let one through
  // as a regular file.
  if (archive_entry_hardlink(entry) != nullptr) return "the link " + name;
  const auto type = archive_entry_filetype(entry);
  if (type != AE_IFREG && type != AE_IFDIR) return "the link or device " + name;
  return std::nullopt;
}

// Signal 0 delivers nothing and only tests for existence; EPERM means the process is there but
// this one may not signal it.
bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

Status start_program(const fs::path& program) {
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int error = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return fail("cannot start " + path + ": " + std::strerror(error));
  return {};
}

}  // namespace

Status unpack_update_package(const fs::path& package, const fs::path& target) {
  std::unique_ptr<archive, ArchiveReadFree> reader(archive_read_new());
  std::unique_ptr<archive, ArchiveWriteFree> writer(archive_write_disk_new());
  if (!reader || !writer) return fail("out of memory");
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_all(reader.get());
  // The checks below already refuse these; the writer's own guards stay on as a second line
  // (not its guard against absolute names: every name it sees is the target's, made absolute).
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  if (archive_read_open_filename(reader.get(), package.c_str(), 1 << 16) != ARCHIVE_OK) {
    return fail(std::string("cannot read the package: ") + archive_error_string(reader.get()));
  }
  // A refused member takes everything written so far with it; the install folder itself is
  // not touched before the swap.
  std::error_code ignored;
  // False also when the folder already exists, so `give_up`, defined after this point, deletes
  // only a folder created here.
  if (!fs::create_directory(target, ignored)) return fail("cannot create " + target.string());
  auto give_up = [&](std::string why) {
    fs::remove_all(target, ignored);
    return fail(std::move(why));
  };
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    if (auto refused = refused_member(entry)) return give_up("the package holds " + *refused);
    const fs::path destination = target / archive_entry_pathname(entry);
    archive_entry_set_pathname(entry, destination.c_str());
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
      return give_up(std::string("cannot write ") + destination.string() + ": " +
                     archive_error_string(writer.get()));
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int read = ARCHIVE_OK;
    // Each block carries its own offset, which lets gaps in a sparse file stay gaps; a folder or
    // an empty file has no blocks and goes straight to ARCHIVE_EOF.
    while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
        return give_up(std::string("cannot write ") + destination.string());
      }
    }
    if (read != ARCHIVE_EOF) return give_up("the package is damaged");
    archive_write_finish_entry(writer.get());
  }
  if (status != ARCHIVE_EOF) return give_up("the package is damaged");
  // Closing applies folder permissions that the writer held back, so it can still fail; the
  // deleter would close too but lose the result.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return give_up("cannot finish writing");
  return {};
}

Status apply_update(const ApplyUpdateRequest& request) {
  std::error_code ignored;
  // The destructor runs on every return below, the timeout included. The parent folder goes only
  // if the package was its last entry, since `remove` does not delete a filled folder.
  struct RemovePackage {
    const fs::path& file;
    ~RemovePackage() {
      std::error_code error;
      fs::remove(file, error);
      fs::remove(file.parent_path(), error);
    }
  } remove_package{request.package};

  // Zero and negative ids are skipped: `kill` would take them as process groups, not as one
  // process.
  if (request.wait_for > 0) {
    const auto end = std::chrono::steady_clock::now() + request.wait_limit;
    while (process_alive(request.wait_for)) {
      if (std::chrono::steady_clock::now() > end) return fail("the program did not end");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  const fs::path install = request.install_dir;
  const fs::path fresh = install.string() + ".new";
  const fs::path old = install.string() + ".old";
  // A leftover from an interrupted run would make the unpacking refuse its target.
  fs::remove_all(fresh, ignored);
  if (auto unpacked = unpack_update_package(request.package, fresh); !unpacked) return unpacked;
  // A rename cannot replace a folder that has entries, so an earlier leftover has to go first.
  fs::remove_all(old, ignored);
  if (::rename(install.c_str(), old.c_str()) != 0) {
    fs::remove_all(fresh, ignored);
    return fail("cannot move " + install.string() + " aside: " + std::strerror(errno));
  }
  if (::rename(fresh.c_str(), install.c_str()) != 0) {
    // Kept before the rename back, which may overwrite errno.
    const std::string why = std::strerror(errno);
    ::rename(old.c_str(), install.c_str());
    fs::remove_all(fresh, ignored);
    return fail("cannot put the release in place: " + why);
  }
  fs::remove_all(old, ignored);
  return start_program(install / request.program);
}

// Exit status 2 means unusable arguments, with nothing touched, not even the package; 1 means the
// update or the start failed.
int apply_update_main(int argc, char** argv) {
  if (argc != 6) return 2;
  ApplyUpdateRequest request;
  request.package = argv[2];
  request.install_dir = argv[3];
  const std::string_view pid(argv[4]);
  if (std::from_chars(pid.data(), pid.data() + pid.size(), request.wait_for).ec != std::errc()) {
    return 2;
  }
  request.program = argv[5];
  return apply_update(request) ? 0 : 1;
}

}  // namespace kestry::platform::linux
