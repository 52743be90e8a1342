// The network-isolation commands, the monitor and the probe command in the application, over
// the fake inventory.
#include "app/network_security.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/app_harness.h"
#include "support/loopback_sockets.h"
#include "support/manual_clock.h"
#include "support/private_network.h"
#include "support/scripted_monitor_timer.h"

namespace kestry::app {
namespace {

// One UDP socket on loopback, the only row the fixture puts in the fake inventory; fields not set
// here keep their defaults.
platform::OwnSocketRow udp_socket() {
  platform::OwnSocketRow r;
  r.table = platform::SocketTable::udp4;
  r.local_address = {127, 0, 0, 1};
  r.local_port = 5353;
  return r;
}

class NetworkSecurityCommands : public testing::Test {
 protected:
  // The namespace comes before the harness's threads, so they share it.
  NetworkSecurityCommands() : private_network_(test::enter_private_network()) {
    h_.emplace();
    h_->fakes.network_inventory.set({udp_socket()}, {{"eth0", true, false, true}});
  }
  // Collects just the status announcements, in the order they were recorded, so other events of
  // the application do not disturb the counts.
  std::vector<Json> status_events() const {
    std::vector<Json> out;
    for (const auto& e : h_->fakes.shell.events()) {
      if (e.name == "kestry-network-security-status") out.push_back(e.payload);
    }
    return out;
  }
  // Takes the status by value, so the caller's copy keeps its timestamp. Only the time is removed:
  // two scans of the same inventory may differ in it and in nothing else.
  static Json without_time(Json status) {
    status.erase("lastScannedTimestamp");
    return status;
  }

  bool private_network_;
  // An optional, so that the constructor body decides when the harness starts.
  std::optional<test::AppHarness> h_;
};

// The state as the application makes it, before its first scan has stored anything.
TEST(NetworkSecurityState, BeforeTheFirstScanTheHeldStatusIsTheFailClosedOne) {
  // The clock is set in seconds and the status reports milliseconds, hence 1800000000000 below.
  test::ManualClock clock(1'800'000'000);
  const ManagedState state(clock);
  // Cut, sealed and safe for decryption, whatever the configuration and the adapters say:
  // nothing has been looked at yet.
  EXPECT_EQ(net::to_json(net::current_network_status(state.network)), Json::parse(R"json({
    "isAirGapped": true, "isNetworkCutEnforced": true,
    "hasListeners": false, "hasActiveConnections": false,
    "totalSocketsCount": 0, "listenersCount": 0, "activeConnectionsCount": 0,
    "sockets": [], "activeAdaptersCount": 0,
    "adapterSummary": "Air-gapped (sealed default)", "statusLevel": "sealed",
    "verdictTitle": "Air-Gapped & Sealed",
    "verdictDescription": "Initial fail-closed state. Background security scan in progress.",
    "safeForDecryption": true, "lastScannedTimestamp": 1800000000000})json"));
}

// Each refresh announces, even when the state is the same as before; the monitor, tested next,
// does not. What the command returns, emits and stores must be the same status, time included.
TEST_F(NetworkSecurityCommands, RefreshScansStoresAndAnnouncesEachTime) {
  auto first = h_->call("refresh_network_security_status");
  auto second = h_->call("refresh_network_security_status");
  ASSERT_TRUE(first && second) << first.message();
  EXPECT_EQ((*first)["statusLevel"], "alert");
  EXPECT_EQ((*first)["adapterSummary"], "1 Active (eth0)");
  const auto events = status_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], *first);
  EXPECT_EQ(events[1], *second);
  EXPECT_EQ(without_time(*first), without_time(*second));
  EXPECT_EQ(h_->call("get_network_security_status").value(), *second);
  EXPECT_EQ(status_events().size(), 2u) << "reading the status neither scans nor announces";
}

// With a script of 3 the timer records four periods, but just one announcement is made, because
// the later scans find the same state.
TEST_F(NetworkSecurityCommands, TheMonitorAnnouncesItsFirstScanAndThenASteadyStateNever) {
  test::ScriptedMonitorTimer timer(3);
  auto token = std::make_shared<ShutdownToken>();
  auto ended = start_network_security_monitor(h_->app.handle(), token, &timer);
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(timer.periods().size(), 4u);
  const auto events = status_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["statusLevel"], "alert");
  // A later scan may have stored a newer time, so the two are compared without it.
  EXPECT_EQ(without_time(net::to_json(h_->app.handle().state.network.current())),
            without_time(events[0]));
}

// No timer is passed, so the monitor uses its default. The token is cancelled before the start, so
// the monitor must end without announcing anything.
TEST_F(NetworkSecurityCommands, TheRealTimerEndsOnTheCancelledToken) {
  auto token = std::make_shared<ShutdownToken>();
  token->cancel();
  auto ended = start_network_security_monitor(h_->app.handle(), token);
  ASSERT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(status_events().empty());
}

// Both variables are cleared first, so a value from the surrounding environment cannot supply an
// address; the answer is then false without a single attempt.
TEST_F(NetworkSecurityCommands, TheProbeCommandConnectsOnlyToWhatItIsGiven) {
  ::unsetenv("KESTRY_PROBE_ADDRESSES");
  ::unsetenv("KESTRY_PROBE_HOST");
  EXPECT_EQ(h_->call("check_network_connectivity").value(), false);
  EXPECT_TRUE(h_->fakes.connector.attempts().empty());

  auto listener = test::bind_loopback(SOCK_STREAM, false, 4);
  ASSERT_TRUE(listener);
  ::setenv("KESTRY_PROBE_ADDRESSES", ("127.0.0.1:" + std::to_string(listener->port)).c_str(), 1);
  EXPECT_EQ(h_->call("check_network_connectivity").value(), true);
  // The attempts add up over the test: none before, one for the listener.
  EXPECT_EQ(h_->fakes.connector.attempts().size(), 1u);
  ::unsetenv("KESTRY_PROBE_ADDRESSES");
}

}  // namespace
}  // namespace kestry::app
