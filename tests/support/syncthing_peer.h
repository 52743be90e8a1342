// One Syncthing instance for a test, shut off from everything but 127.0.0.1: its home is made by
// `syncthing generate`, its config.xml is rewritten before it first runs (no discovery, no
// relays, no NAT traversal, no usage or crash reports, no upgrades, listening and dialling on
// loopback only, the GUI on loopback with an API key), and the process is killed by its id
// when the object goes or the test dies.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "support/child_process.h"

namespace kestry::test {

inline constexpr const char* kSyncthingBinary = "/usr/bin/syncthing";

// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking.
inline int free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::abort();
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// What the test sets up for one instance: its own home, the folder it shares, and the peer.
struct SyncthingSetup {
  std::string name;
  std::filesystem::path home;
  std::filesystem::path folder;
  int listen_port = 0;
  int gui_port = 0;
  std::string device_id;  // filled by generate_syncthing_home
  std::string api_key;
};

// The environment every Syncthing and host of the test runs with: HOME inside the test's folder
// so nothing touches the real home, and Syncthing's own switches against a default folder and
// upgrades. STMONITORED keeps Syncthing to one process: its monitor would otherwise start the
// real one as a child, which the kernel's kill of the monitor would not reach when the test
// dies.
inline std::vector<std::string> sandbox_environment(const std::filesystem::path& home) {
  return {"HOME=" + home.string(), "PATH=/usr/bin:/bin", "STNODEFAULTFOLDER=1", "STNOUPGRADE=1",
          "STNORESTART=1",         "STMONITORED=1",      "LANG=C.UTF-8"};
}

// Runs `syncthing generate` for the setup's home and reads back the new device's id.
inline bool generate_syncthing_home(SyncthingSetup& setup, const std::filesystem::path& home_env) {
  const std::string env = "env -i HOME='" + home_env.string() +
                          "' PATH=/usr/bin:/bin STNODEFAULTFOLDER=1 STNOUPGRADE=1 ";
  const std::string home = "'" + setup.home.string() + "'";
  if (std::system((env + kSyncthingBinary + " generate --no-default-folder --home=" + home +
                   " >/dev/null 2>&1")
                      .c_str()) != 0) {
    return false;
  }
  FILE* pipe = ::popen((env + kSyncthingBinary + " --device-id --home=" + home).c_str(), "r");
  if (pipe == nullptr) return false;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  setup.device_id = read ? std::string(line) : "";
  while (!setup.device_id.empty() &&
         std::isspace(static_cast<unsigned char>(setup.device_id.back())))
    setup.device_id.pop_back();
  std::mt19937_64 random{std::random_device{}()};
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  setup.api_key.clear();
  for (int i = 0; i < 32; ++i) setup.api_key += letters[random() % letters.size()];
  return setup.device_id.size() == 63;
}

inline std::string loopback_address(int port) { return "tcp://127.0.0.1:" + std::to_string(port); }

// The whole config.xml of `self`, sharing `folder_id` with `peer` only. Every option that would
// reach past loopback is written out, since an option left out takes Syncthing's default.
inline std::string syncthing_config(const SyncthingSetup& self, const SyncthingSetup& peer,
                                    const std::string& folder_id) {
  auto device = [](const SyncthingSetup& s) {
    return "    <device id=\"" + s.device_id + "\" name=\"" + s.name +
           "\" compression=\"metadata\" introducer=\"false\" skipIntroductionRemovals=\"false\" "
           "introducedBy=\"\">\n        <address>" +
           loopback_address(s.listen_port) +
           "</address>\n        <paused>false</paused>\n"
           "        <autoAcceptFolders>false</autoAcceptFolders>\n    </device>\n";
  };
  return "<configuration version=\"36\">\n"
         "    <folder id=\"" +
         folder_id + "\" label=\"workspace\" path=\"" + self.folder.string() +
         "\" type=\"sendreceive\" rescanIntervalS=\"2\" fsWatcherEnabled=\"true\" "
         "fsWatcherDelayS=\"1\" ignorePerms=\"false\" autoNormalize=\"true\">\n"
         "        <filesystemType>basic</filesystemType>\n"
         "        <device id=\"" +
         self.device_id + "\" introducedBy=\"\"></device>\n        <device id=\"" + peer.device_id +
         "\" introducedBy=\"\"></device>\n"
         "        <markerName>.stfolder</markerName>\n"
         "        <maxConflicts>-1</maxConflicts>\n"
         // A failed pull (a file gone before it came) otherwise waits a minute to try again.
         "        <pullerPauseS>2</pullerPauseS>\n"
         "    </folder>\n" +
         device(self) + device(peer) +
         "    <gui enabled=\"true\" tls=\"false\" debugging=\"false\">\n"
         "        <address>127.0.0.1:" +
         std::to_string(self.gui_port) + "</address>\n        <apikey>" + self.api_key +
         "</apikey>\n    </gui>\n"
         "    <options>\n"
         "        <listenAddress>" +
         loopback_address(self.listen_port) +
         "</listenAddress>\n"
         "        <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
         "        <localAnnounceEnabled>false</localAnnounceEnabled>\n"
         "        <relaysEnabled>false</relaysEnabled>\n"
         "        <natEnabled>false</natEnabled>\n"
         "        <announceLANAddresses>false</announceLANAddresses>\n"
         "        <stunKeepaliveStartS>0</stunKeepaliveStartS>\n"
         "        <urAccepted>-1</urAccepted>\n"
         "        <urSeen>3</urSeen>\n"
         "        <crashReportingEnabled>false</crashReportingEnabled>\n"
         "        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
         "        <startBrowser>false</startBrowser>\n"
         "        <reconnectionIntervalS>1</reconnectionIntervalS>\n"
         "        <setLowPriority>true</setLowPriority>\n"
         "    </options>\n"
         "</configuration>\n";
}

// A running instance and its REST interface.
class SyncthingPeer {
 public:
  SyncthingPeer(const SyncthingSetup& setup, const std::filesystem::path& home_env)
      : setup_(setup), rest_("127.0.0.1", setup.gui_port) {
    rest_.set_default_headers({{"X-API-Key", setup.api_key}});
    rest_.set_connection_timeout(std::chrono::seconds(2));
    rest_.set_read_timeout(std::chrono::seconds(30));
    const auto log = setup.home / "syncthing.log";
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int dup = ::fcntl(out, F_DUPFD_CLOEXEC, 3);
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{kSyncthingBinary, "serve", "--no-browser", "--no-restart",
                                 "--no-upgrade", "--home=" + setup.home.string()},
        sandbox_environment(home_env), -1, out, dup);
  }

  const SyncthingSetup& setup() const { return setup_; }
  pid_t pid() const { return process_->pid(); }
  bool running() { return !process_->wait_for(std::chrono::milliseconds(0)); }
  void stop() { process_->stop(); }

  // The parsed answer of a GET, or nothing when the call failed.
  std::optional<Json> get(const std::string& path) {
    auto answer = rest_.Get(path);
    if (!answer || answer->status != 200) return std::nullopt;
    auto parsed = parse_json(answer->body);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
  }
  bool post(const std::string& path) {
    auto answer = rest_.Post(path);
    return answer && answer->status == 200;
  }

 private:
  SyncthingSetup setup_;
  httplib::Client rest_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace kestry::test
