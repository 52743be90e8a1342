// The fprintd verifier against a stand-in fprintd of the test's own (the manager and one reader
// with GDBus) on a private bus that the verifier reaches through DBUS_SYSTEM_BUS_ADDRESS.
#include "platform/linux/fprintd_verifier.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace kestry::platform::linux {
namespace {

// GDBus dispatches calls by this description. serve() picks the interfaces by position, the
// manager as 0 and the reader as 1, so their order here matters.
constexpr const char* kIntrospection = R"(<node>
  <interface name="net.reactivated.Fprint.Manager">
    <method name="GetDefaultDevice"><arg type="o" direction="out"/></method>
  </interface>
  <interface name="net.reactivated.Fprint.Device">
    <method name="ListEnrolledFingers">
      <arg type="s" direction="in"/><arg type="as" direction="out"/>
    </method>
    <method name="Claim"><arg type="s" direction="in"/></method>
    <method name="Release"/>
    <method name="VerifyStart"><arg type="s" direction="in"/></method>
    <method name="VerifyStop"/>
    <signal name="VerifyStatus"><arg type="s"/><arg type="b"/></signal>
  </interface>
</node>)";

// The manager hands out this path, and the reader is registered on it and sends its signal from
// it, so the three uses must agree.
constexpr const char* kDevicePath = "/net/reactivated/Fprint/Device/0";

// What the stand-in answers, and what it was asked.
struct Script {
  // on_call reads these fields on the thread of serve() without a lock, so a test changes them
  // only while no verification is running.
  std::vector<std::string> fingers{"right-index-finger"};
  std::string result = "verify-match";
  bool answers = true;  // false: VerifyStart is taken and no status ever follows
  std::vector<std::string> calls;
};

// Runs on the thread of serve() for both objects, so the manager and the reader share one list of
// calls.
void on_call(GDBusConnection* bus, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* script = static_cast<Script*>(data);
  // Noted before the reply is sent, so a caller that has its reply finds the call in the list.
  script->calls.push_back(method);
  const std::string name = method;
  if (name == "GetDefaultDevice") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", kDevicePath));
  } else if (name == "ListEnrolledFingers") {
    // Having no prints is reported as a D-Bus error and not as an empty list, so the verifier has
    // to take that error as "no finger enrolled".
    if (script->fingers.empty()) {
      g_dbus_method_invocation_return_dbus_error(
          invocation, "net.reactivated.Fprint.Error.NoEnrolledPrints", "No prints enrolled");
      return;
    }
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& finger : script->fingers) g_variant_builder_add(&list, "s", finger.c_str());
    // g_variant_new consumes the builder, so it needs no clearing of its own.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &list));
  } else {
    // The remaining methods return nothing. For VerifyStart the reply goes out before the signal,
    // so the verifier learns first that the scan has begun and then how it ended.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "VerifyStart" && script->answers) {
      // Without a destination the signal is a broadcast. Its second value, TRUE, says that the
      // scan is finished.
      g_dbus_connection_emit_signal(bus, nullptr, kDevicePath, "net.reactivated.Fprint.Device",
                                    "VerifyStatus",
                                    g_variant_new("(sb)", script->result.c_str(), TRUE), nullptr);
    }
  }
}

// A private bus (dbus-daemon with the session configuration) and the stand-in on it.
class FakeFprintd {
 public:
  FakeFprintd() {
    // With --fork the daemon goes into the background after printing its address and process id,
    // so the pipe ends and pclose doesn't wait for the daemon itself.
    FILE* out =
        ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return;
    char address[512] = {0}, pid[32] = {0};
    const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
    ::pclose(out);
    // Without both lines no thread is started and running() stays false, on which the tests skip
    // themselves.
    if (!read) return;
    address_ = address;
    // fgets keeps the line break, which must not become part of the address.
    address_.erase(address_.find_last_not_of("\n") + 1);
    pid_ = std::atoi(pid);
    // The constructor waits until serve() has set one of the two flags, so the answer of running()
    // is settled when a test asks.
    loop_thread_ = std::thread([this] { serve(); });
    while (!ready_.load() && !failed_.load()) std::this_thread::yield();
  }
  // The loop is stopped and its thread joined first, so serve() has given up its connection before
  // the daemon is ended.
  ~FakeFprintd() {
    if (loop_) g_main_loop_quit(loop_);
    if (loop_thread_.joinable()) loop_thread_.join();
    // A pid of 0 would send the signal to the test's own process group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  bool running() const { return ready_.load(); }
  const std::string& address() const { return address_; }
  Script script;

 private:
  void serve() {
    // GDBus delivers calls to the context that is the thread's default when an object is
    // registered. With a context of its own, on_call runs in this thread's loop and not in the
    // test's.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    // MESSAGE_BUS_CONNECTION makes GDBus say Hello to the daemon and receive a unique name, which
    // is needed before a well-known name can be requested.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GDBusNodeInfo* node = bus ? g_dbus_node_info_new_for_xml(kIntrospection, &error) : nullptr;
    if (node) {
      const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus, "/net/reactivated/Fprint/Manager", node->interfaces[0],
                                        &vtable, &script, nullptr, nullptr);
      g_dbus_connection_register_object(bus, kDevicePath, node->interfaces[1], &vtable, &script,
                                        nullptr, nullptr);
      // The name is requested after both objects are registered, so whoever finds the name finds
      // the objects too.
      GVariant* owned = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "RequestName", g_variant_new("(su)", "net.reactivated.Fprint", 4u), nullptr,
          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      if (owned) g_variant_unref(owned);
    }
    if (error || !node) {
      if (error) g_error_free(error);
      // Ends the wait in the constructor when the connection, the description or the name request
      // has failed.
      failed_ = true;
    } else {
      // Set before ready_, so that after a successful start the destructor has a loop to stop.
      loop_ = g_main_loop_new(context, FALSE);
      ready_ = true;
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
      loop_ = nullptr;
    }
    if (node) g_dbus_node_info_unref(node);
    if (bus) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::string address_;
  int pid_ = 0;
  std::thread loop_thread_;
  std::atomic<bool> ready_{false}, failed_{false};
  GMainLoop* loop_ = nullptr;
};

TEST(FprintdVerifier, AsksTheReaderAndReleasesIt) {
  FakeFprintd fprintd;
  // A machine without a usable dbus-daemon skips the test and doesn't fail it.
  if (!fprintd.running()) GTEST_SKIP() << "dbus-daemon cannot run here";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", fprintd.address().c_str(), 1);

  FprintdVerifier verifier;
  EXPECT_TRUE(verifier.wait_for_probe());
  const auto matched = verifier.verify("Unlock Kestry Vault");
  // The result has two layers: whether the question could be answered at all, and then whether the
  // finger matched. A finger that doesn't match is a valid answer of false and not an error.
  ASSERT_TRUE(matched) << matched.message();
  EXPECT_TRUE(*matched);

  fprintd.script.result = "verify-no-match";
  const auto refused = verifier.verify("Unlock Kestry Vault");
  ASSERT_TRUE(refused) << refused.message();
  EXPECT_FALSE(*refused);
  const std::vector<std::string> one_verification = {
      "GetDefaultDevice", "ListEnrolledFingers", "Claim", "VerifyStart", "VerifyStop", "Release"};
  ASSERT_GE(fprintd.script.calls.size(), one_verification.size());
  // The list also holds the calls of the probe and of the first verification, so the last six are
  // compared. VerifyStop comes before Release even after a refusal.
  EXPECT_EQ(std::vector<std::string>(fprintd.script.calls.end() - 6, fprintd.script.calls.end()),
            one_verification);

  // No enrolled finger: unavailable.
  fprintd.script.fingers.clear();
  // A new verifier, so that the probe is made again now that no finger is enrolled.
  FprintdVerifier without_fingers;
  EXPECT_FALSE(without_fingers.wait_for_probe());
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST(FprintdVerifier, AReaderThatNeverAnswersEndsAtTheLimitAndIsReleased) {
  FakeFprintd fprintd;
  if (!fprintd.running()) GTEST_SKIP() << "dbus-daemon cannot run here";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", fprintd.address().c_str(), 1);
  fprintd.script.answers = false;

  // A limit of 300 ms keeps the test short, as this reader will never send a status.
  FprintdVerifier verifier(std::chrono::milliseconds(300));
  ASSERT_TRUE(verifier.wait_for_probe());
  const auto unanswered = verifier.verify("Unlock Kestry Vault");
  // No answer in time is an error, unlike a finger that was refused.
  EXPECT_FALSE(unanswered);
  EXPECT_EQ(unanswered.message(), "Biometric authentication failed");
  // Guards the look at the last two entries. The scan must be stopped and the reader released on
  // the way out of a timeout as well, or it would stay claimed.
  ASSERT_GE(fprintd.script.calls.size(), 2u);
  EXPECT_EQ(fprintd.script.calls.back(), "Release");
  EXPECT_EQ(fprintd.script.calls.end()[-2], "VerifyStop");
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST(FprintdVerifier, NoDaemonIsUnavailable) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kestry-no-bus", 1);
  // Nothing listens at that address, so the probe has to end with "unavailable" and must not hang.
  FprintdVerifier verifier;
  EXPECT_FALSE(verifier.wait_for_probe());
  EXPECT_FALSE(verifier.available());
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace kestry::platform::linux
