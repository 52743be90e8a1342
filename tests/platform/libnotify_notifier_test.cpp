// The real notification path: libnotify against python-dbusmock's notification daemon on a
// private session bus, and the failure once no daemon answers.
#include "platform/linux/libnotify_notifier.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::platform::linux {
namespace {

using namespace std::chrono_literals;

// A child process, ended with SIGTERM when the object goes.
class Child {
 public:
  // Takes the strings by value because execv wants writable char pointers, and args only points
  // into argv.
  explicit Child(std::vector<std::string> argv) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // Runs in the child only. execv does no PATH search, so the first element must be a full
      // path. When it fails, _exit ends the copy without running the test program's exit handlers.
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Child() { stop(); }
  void stop() {
    // Makes a second call harmless, since the test stops the daemon by hand and the destructor
    // calls stop() again. It also covers a failed fork: kill with pid -1 would signal every
    // process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    // Once waited for, the number can be given to another process, so it must not be signalled
    // again.
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(LibnotifyNotifier, ShowsThroughTheDaemonAndFailsQuietlyWithoutOne) {
  // Declared before the children so that it is destroyed after them: daemon, bus, then folder.
  test::TempDir dir("kestry-bus");
  const std::string socket = (dir.path() / "bus").string();
  const std::string address = "unix:path=" + socket;
  Child bus(
      {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
  // The socket path appearing is the sign that the bus has started. The address is exported only
  // afterwards, for the children and the notifier to inherit or read.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(socket); }));
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  const std::string log = (dir.path() / "calls.log").string();
  Child daemon({"/usr/bin/python3", "-m", "dbusmock", "--session", "--template",
                "notification_daemon", "-l", log});
  // dbus-send exits with 0 only when it gets a reply, so this waits until something answers under
  // the notification name.
  ASSERT_TRUE(eventually([] {
    return std::system(
               "/usr/bin/dbus-send --session --print-reply "
               "--dest=org.freedesktop.Notifications /org/freedesktop/Notifications "
               "org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1") == 0;
  }));

  LibnotifyNotifier notifier("Kestry");
  EXPECT_TRUE(notifier.show("Pay", "TASK \u2022 Today"));
  // The log is written by another process, so it is polled before its text is checked.
  ASSERT_TRUE(
      eventually([&] { return test::read_file_text(log).find("Notify") != std::string::npos; }));
  const std::string calls = test::read_file_text(log);
  EXPECT_NE(calls.find("\"Kestry\""), std::string::npos) << calls;
  EXPECT_NE(calls.find("\"Pay\""), std::string::npos) << calls;
  EXPECT_NE(calls.find("TASK \u2022 Today"), std::string::npos) << calls;

  // stop() returns after the process has ended. The bus keeps running, so what fails here is the
  // missing daemon and not the connection to a bus.
  daemon.stop();
  EXPECT_FALSE(notifier.show("Pay", "again"));
}

}  // namespace
}  // namespace kestry::platform::linux
