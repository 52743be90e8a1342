/*
 * Writes an update package to disk and hands it to a detached copy of the running program.
 * `install` checks that the install folder can be replaced, saves the package with `write_all`,
 * then passes the paths and its own process id to `start_detached`. That function forks twice and
 * learns through a pipe whether the exec failed. The package folder is removed when writing or
 * starting reports failure, and left in place on success because the helper still needs it.
 */
#include "platform/linux/package_installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/unique_fd.h"
#include "platform/linux/update_apply.h"

namespace kestry::platform::linux {
namespace {

namespace fs = std::filesystem;

Status write_all(int fd, const std::vector<uint8_t>& bytes) {
  // A write may take only part of the data, so the loop goes on from what was accepted; a signal
  // just repeats the call.
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(std::string("cannot write the package: ") + std::strerror(errno));
    written += static_cast<std::size_t>(n);
  }
  return {};
}

// Starts the helper in a session of its own, its parent gone so that it outlives us; the
// exec's failure comes back through a close-on-exec pipe.
Status start_detached(const std::vector<std::string>& arguments) {
  // Built before the fork, since allocating memory is not async-signal-safe. The pointers borrow
  // from `arguments`, which must stay unchanged until the exec.
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  UniqueFd read_end(pipe_fds[0]);
  UniqueFd write_end(pipe_fds[1]);
  const pid_t child = ::fork();
  if (child < 0) return fail(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    ::setsid();
    // The first child leaves at once, so the parent's waitpid returns quickly and the grandchild
    // goes on alone.
    if (::fork() != 0) ::_exit(0);
    ::dup2(write_end.get(), 3);
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    ::close_range(4, ~0U, 0);
    ::execv(argv[0], argv.data());
    const int error = errno;
    (void)!::write(3, &error, sizeof error);
    ::_exit(127);
  }
  // The parent's copy has to be closed, or the read below would never see the end of the pipe.
  // After a successful exec the last write end closes and the read gives 0; after a failed one it
  // gives the errno, sizeof(int) bytes.
  write_end.reset();
  int status = 0;
  ::waitpid(child, &status, 0);
  int error = 0;
  ssize_t n;
  do {
    n = ::read(read_end.get(), &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  if (n == sizeof error) return fail(std::string("cannot start the helper: ") + std::strerror(error));
  return {};
}

}  // namespace

PackageInstaller::PackageInstaller(fs::path executable, fs::path cache_dir)
    : executable_(std::move(executable)), cache_dir_(std::move(cache_dir)) {}

Status PackageInstaller::install(const Json&, const std::vector<uint8_t>& package) {
  const fs::path install_dir = executable_.parent_path();
  // The swap renames the install folder inside its parent: both must be ours to write.
  if (::access(install_dir.c_str(), W_OK) != 0 ||
      ::access(install_dir.parent_path().c_str(), W_OK) != 0) {
    return fail("this installation is managed by the system's package manager");
  }
  std::error_code error;
  fs::create_directories(cache_dir_, error);
  std::string pattern = (cache_dir_ / "update-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards. It also
  // fails if the cache folder could not be created above, whose error is not looked at.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return fail("cannot make a folder for the package: " + std::string(std::strerror(errno)));
  }
  const fs::path folder = pattern;
  const fs::path file = folder / "package.tar";
  UniqueFd out(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out.valid()) return fail("cannot write the package: " + std::string(std::strerror(errno)));
  if (auto written = write_all(out.get(), package); !written) {
    fs::remove_all(folder, error);
    return written;
  }
  out.reset();
  // The order is program, switch, package, install folder, process id, program file name.
  auto started = start_detached({executable_.string(), kApplyUpdateSwitch, file.string(),
                                 install_dir.string(), std::to_string(::getpid()),
                                 executable_.filename().string()});
  if (!started) fs::remove_all(folder, error);
  return started;
}

}  // namespace kestry::platform::linux
