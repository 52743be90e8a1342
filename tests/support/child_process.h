// A program the test starts and owns: killed by its process id when the object goes, and killed
// by the kernel when the test process dies first (a crash or a timeout kill runs no
// destructor), so nothing it starts outlives the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestry::test {

class ChildProcess {
 public:
  // Starts `argv[0]` (a full path) with exactly `env`; -1 for a stream leaves it as the test's,
  // and the descriptors passed are closed in the test's process once the child has them.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int stdin_fd, int stdout_fd, int stderr_fd) {
    std::vector<std::string> args = argv, vars = env;
    std::vector<char*> argp, envp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : vars) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      if (stdin_fd >= 0) ::dup2(stdin_fd, 0);
      if (stdout_fd >= 0) ::dup2(stdout_fd, 1);
      if (stderr_fd >= 0) ::dup2(stderr_fd, 2);
      ::execve(argp[0], argp.data(), envp.data());
      ::_exit(127);
    }
    for (int fd : {stdin_fd, stdout_fd, stderr_fd}) {
      if (fd > 2) ::close(fd);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { stop(); }

  pid_t pid() const { return pid_; }
  bool running() const { return !reaped_; }

  // Its exit status once it has ended within `limit` (-1 when a signal ended it), or nothing.
  std::optional<int> wait_for(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reaped_) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
  }

  // Asks it to end (SIGTERM), then kills it when it has not within two seconds; reaps it.
  void stop() {
    if (reaped_) return;
    ::kill(pid_, SIGTERM);
    if (wait_for(std::chrono::seconds(2))) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = -1;
};

}  // namespace kestry::test
