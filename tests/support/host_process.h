// A headless host that runs while the test watches it: its input written by a thread of its
// own (so a large script never blocks the test) or line by line as the test goes, its answer
// lines read as they come, and the process killed at the moment the test picks.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/json.h"

extern char** environ;

namespace kestry::test {

class HostProcess {
 public:
  // Starts kestry-invoke with `data_dir` as its data folder and `input` on its standard input.
  HostProcess(const std::string& input, const std::filesystem::path& data_dir) {
    const int in = spawn(data_dir);
    writer_ = std::thread([fd = in, input] {
      for (size_t done = 0; done < input.size();) {
        const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(fd);
    });
  }
  // Starts kestry-invoke with its standard input kept open for `send`, so that one host serves
  // a whole conversation.
  explicit HostProcess(const std::filesystem::path& data_dir) { in_ = spawn(data_dir); }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;
  ~HostProcess() {
    close_input();
    kill();
    wait();
    ::close(out_);
  }

  // The next answer or event line, waiting for it; nothing once the host has closed its output.
  std::optional<Json> next_line() {
    for (;;) {
      if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
        auto line = parse_json(std::string_view(buffer_).substr(0, end));
        buffer_.erase(0, end + 1);
        if (line) return std::move(*line);
        continue;
      }
      char chunk[4096];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Writes `text` to the standard input of a host started without a script; false once the
  // host has gone.
  bool send(std::string_view text) {
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  // The end of input: the host writes what it still holds and exits.
  void close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  void kill() {
    if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
  }

  // The exit status, or -1 when the host was killed.
  int wait() {
    if (!reaped_ && pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      reaped_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (writer_.joinable()) writer_.join();
    return status_;
  }

 private:
  // Starts the host; answers the write end of its standard input.
  int spawn(const std::filesystem::path& data_dir) {
    ::signal(SIGPIPE, SIG_IGN);  // the writer meets a killed host with an error, not a signal
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env{"LOCALAPPDATA=" + data_dir.string()};
    for (char** e = environ; *e != nullptr; ++e) {
      if (!std::string_view(*e).starts_with("LOCALAPPDATA=")) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = KESTRY_BINARY_DIR "/kestry-invoke";
    char* argv[] = {program.data(), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
      std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    out_ = out[0];
    return in[1];
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  std::string buffer_;
  std::thread writer_;
};

}  // namespace kestry::test
