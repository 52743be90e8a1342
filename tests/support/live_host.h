// A headless host that stays up between commands, as an installation does: each call writes
// one command and waits for its answer; event lines are kept for the test to look at. The host
// watches its workspace folder (`--watch-files`), so changes from outside reach it while it
// runs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "support/child_process.h"

namespace kestry::test {

class LiveHost {
 public:
  // `env` is the whole environment; LOCALAPPDATA is set to `data_dir` on top of it. Standard
  // error goes to `log`.
  LiveHost(const std::filesystem::path& data_dir, std::vector<std::string> env,
           const std::filesystem::path& log) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    env.push_back("LOCALAPPDATA=" + data_dir.string());
    input_ = in[1];
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{KESTRY_BINARY_DIR "/kestry-invoke", "--watch-files"}, env, in[0],
        out[1], err);
    reader_ = std::thread([this, fd = out[0]] { read_lines(fd); });
  }
  LiveHost(const LiveHost&) = delete;
  LiveHost& operator=(const LiveHost&) = delete;
  ~LiveHost() {
    if (input_ >= 0) ::close(input_);
    process_.reset();
    if (reader_.joinable()) reader_.join();
  }

  // The answer line of the command, or an error line when the host gave none in time.
  Json call(const std::string& name, Json args = Json::object(),
            std::chrono::seconds limit = std::chrono::seconds(60)) {
    return send(name, Json{{"cmd", name}, {"args", std::move(args)}}, limit);
  }

  // Steers the host's platform fakes (a `{"fake": ...}` line); its answer line.
  Json script(Json fake) {
    return send("fake", Json{{"fake", std::move(fake)}}, std::chrono::seconds(10));
  }

 private:
  Json send(const std::string& name, Json request, std::chrono::seconds limit) {
    const int id = next_id_++;
    request["id"] = id;
    const std::string line = dump_json(request) + "\n";
    for (size_t done = 0; done < line.size();) {
      const ssize_t n = ::write(input_, line.data() + done, line.size() - done);
      if (n <= 0) return Json{{"ok", false}, {"error", "the host's input is closed"}};
      done += static_cast<size_t>(n);
    }
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, limit, [&] { return answers_.count(id) || closed_; })) {
      return Json{{"ok", false}, {"error", name + " was not answered in time"}};
    }
    if (!answers_.count(id)) return Json{{"ok", false}, {"error", "the host ended"}};
    Json answer = std::move(answers_[id]);
    answers_.erase(id);
    return answer;
  }

 public:
  // How many events of `name` the host has written so far.
  size_t event_count(const std::string& name) {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const Json& event : events_) count += event.value("event", "") == name;
    return count;
  }

  // Ends the input and waits for the host to leave; its exit status, -1 when it had to be
  // killed.
  int finish() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    const auto status = process_->wait_for(std::chrono::seconds(30));
    if (!status) process_->stop();
    if (reader_.joinable()) reader_.join();
    return status.value_or(-1);
  }

 private:
  void read_lines(int fd) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
      for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
        auto parsed = parse_json(std::string_view(buffer).substr(0, end));
        buffer.erase(0, end + 1);
        if (!parsed || !parsed->is_object()) continue;
        Json line = std::move(*parsed);
        std::lock_guard lock(mutex_);
        if (auto id = line.find("id"); id != line.end() && id->is_number_integer()) {
          const int number = id->get<int>();
          answers_[number] = std::move(line);
        } else if (line.contains("event")) {
          events_.push_back(std::move(line));
        }
        arrived_.notify_all();
      }
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
  }

  std::unique_ptr<ChildProcess> process_;
  int input_ = -1;
  int next_id_ = 1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<int, Json> answers_;
  std::vector<Json> events_;
  bool closed_ = false;
};

}  // namespace kestry::test
