// The monitor in virtual time: a scripted timer stands for the 15-second waits (each wait
// moves the virtual clock one period) and scripted scans stand for the system.
#include "net/network_monitor.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <deque>

#include "net/network_security.h"
#include "platform/fake/recording_shell.h"
#include "support/scripted_monitor_timer.h"

namespace kestry::net {
namespace {

using platform::OwnSocketRow;
using platform::SocketTable;

using ScriptedTimer = test::ScriptedMonitorTimer;

// Both ends are fixed, so two rows differ just in their TCP state: 5 is an established connection,
// 11 one in TIME_WAIT.
OwnSocketRow connection(uint32_t state) {
  OwnSocketRow r;
  r.table = SocketTable::tcp4;
  r.local_address = {127, 0, 0, 1};
  r.local_port = 40000;
  r.remote_address = {127, 0, 0, 1};
  r.remote_port = 8080;
  r.tcp_state = state;
  return r;
}

class Monitor : public testing::Test {
 protected:
  // Each scan answers the next script entry's sockets, judged with the setting off at the
  // virtual time.
  MonitorScans scripted(std::deque<std::vector<OwnSocketRow>> script) {
    // The script lives in the fixture because the returned functions capture it and take entries
    // later, while the monitor runs.
    script_ = std::move(script);
    // Both ways of scanning draw on the same script, so scans_ counts them together and an entry
    // is used up whichever way the monitor takes.
    return {[this]() -> asio::awaitable<std::optional<AirGapStatus>> { co_return next_scan(); },
            [this] { return next_scan(); }};
  }
  AirGapStatus next_scan() {
    ++scans_;
    // Noted before this scan is judged, so it shows what the previous round stored, even when that
    // round announced nothing.
    held_at_scan_.push_back(state_.current().last_scanned_timestamp);
    std::vector<SocketEntry> sockets;
    // Needs an entry for each scan: front() on an empty deque is undefined, so a script must be as
    // long as the waits the timer grants.
    for (const auto& row : script_.front()) sockets.push_back(socket_entry(row, 1));
    script_.pop_front();
    return judge(std::move(sockets), {}, false, timer_->now_ms);
  }
  void run(ScriptedTimer& timer, MonitorScans scans) {
    // Set before the loop starts, because next_scan stamps its result with this timer's virtual
    // clock.
    timer_ = &timer;
    asio::io_context io;
    asio::co_spawn(io, network_security_monitor(state_, shell_, timer, std::move(scans)),
                   asio::detached);
    // Returns once the monitor has ended and no work is left, so the tests can look at the state
    // without any locking.
    io.run();
  }
  std::vector<Json> announced() const {
    std::vector<Json> out;
    for (const auto& e : shell_.events()) {
      EXPECT_EQ(e.name, kNetworkStatusEvent);
      out.push_back(e.payload);
    }
    return out;
  }

  // Starts with the sealed default stamped 0, which no scripted scan can produce, so an untouched
  // state is recognisable.
  NetworkSecurityState state_{fail_closed_air_gap_status(0)};
  platform::fake::RecordingShell shell_;
  ScriptedTimer* timer_ = nullptr;
  std::deque<std::vector<OwnSocketRow>> script_;
  int scans_ = 0;
  std::vector<int64_t> held_at_scan_;
};

TEST_F(Monitor, AnnouncesTheFirstScanAndThenOnlyChanges) {
  ScriptedTimer timer(5);
  // Round by round: no sockets is announced as the first result, none again is silent, state 5
  // gives "notice", state 11 gives "secure" again, and the repeat of it is silent.
  run(timer, scripted({{}, {}, {connection(5)}, {connection(11)}, {connection(11)}}));
  EXPECT_EQ(scans_, 5);
  // Five waits are granted and the sixth is the one cancelled, which makes six periods for five
  // scans.
  EXPECT_EQ(timer.periods(), std::vector<std::chrono::milliseconds>(6, kMonitorPeriod))
      << "every scan comes after a full wait";

  const auto events = announced();
  ASSERT_EQ(events.size(), 3u) << "first scan, new connection, connection gone to TIME_WAIT";
  EXPECT_EQ(events[0]["statusLevel"], "secure");
  EXPECT_EQ(events[1]["statusLevel"], "notice");
  EXPECT_EQ(events[2]["statusLevel"], "secure");
  // A socket in TIME_WAIT is still listed but is no longer an active connection, so comparing
  // counts alone would have missed this change.
  EXPECT_EQ(events[2]["totalSocketsCount"], 1) << "same count as before: the level alone told";

  // The silent scans are stored all the same: each scan sees the one before it held.
  const int64_t p = kMonitorPeriod.count();
  // The first scan sees the default's 0. The clock starts at 1,000,000 and moves before each scan,
  // so scan n is stamped 1,000,000 + n periods and scan n + 1 finds that value held.
  EXPECT_EQ(held_at_scan_, (std::vector<int64_t>{0, 1'000'000 + p, 1'000'000 + 2 * p,
                                                 1'000'000 + 3 * p, 1'000'000 + 4 * p}));
  EXPECT_EQ(state_.current().last_scanned_timestamp, 1'000'000 + 5 * p);
}

TEST_F(Monitor, ACancelDuringTheWaitEndsItWithoutAScan) {
  ScriptedTimer timer(0);
  run(timer, scripted({{}}));
  EXPECT_EQ(scans_, 0);
  EXPECT_TRUE(announced().empty());
  // The state the fixture started with is still there: ending the monitor stores nothing.
  EXPECT_EQ(state_.current().adapter_summary, "Air-gapped (sealed default)");
}

TEST_F(Monitor, APoolScanThatFailsIsDoneOnTheMonitorsThread) {
  ScriptedTimer timer(1);
  MonitorScans scans = scripted({{connection(5)}});
  // Answers "no result" without touching the script, so the single entry is left for the second
  // way of scanning. Had both taken one, the script would have run out.
  scans.on_pool = []() -> asio::awaitable<std::optional<AirGapStatus>> { co_return std::nullopt; };
  run(timer, std::move(scans));
  EXPECT_EQ(scans_, 1);
  ASSERT_EQ(announced().size(), 1u);
  EXPECT_EQ(state_.current().status_level, "notice");
}

TEST_F(Monitor, AStaleScanNeverReplacesANewerOne) {
  // The monitor's scan is slow: a refresh starts after it, finishes first and is stored.
  ScriptedTimer timer(2);
  MonitorScans scans = scripted({{connection(5)}, {connection(5)}});
  auto slow = [this]() -> asio::awaitable<std::optional<AirGapStatus>> {
    // The result is fixed here, before the refresh below starts, but handed back after the refresh
    // has been stored.
    AirGapStatus stale = next_scan();
    const int64_t later = timer_->now_ms + 1;
    // Runs in the middle of the monitor's own scan. It begins later and so outranks that scan,
    // though the monitor's result arrives last.
    rescan_and_announce(state_, [later] { return judge({}, {}, true, later); }, shell_);
    co_return stale;
  };
  scans.on_pool = slow;
  run(timer, std::move(scans));

  const AirGapStatus held = state_.current();
  EXPECT_EQ(held.status_level, "sealed") << "the refresh's newer status stays";
  EXPECT_EQ(held.last_scanned_timestamp, timer.now_ms + 1);
  const auto events = announced();
  // Both refreshes are announced although the level is "sealed" each time, so a refresh does not
  // wait for a change as the monitor does.
  ASSERT_EQ(events.size(), 2u) << "the two refreshes only; the stale scans stay unannounced";
  for (const auto& e : events) EXPECT_EQ(e["statusLevel"], "sealed");
}

TEST(NetworkSecurityCell, OnlyALaterScanReplacesTheHeldOne) {
  NetworkSecurityState state(fail_closed_air_gap_status(5));
  // The numbers are handed out when a scan begins, so they record the order of starting, whatever
  // the order of finishing.
  const uint64_t first = state.begin_scan();
  const uint64_t second = state.begin_scan();
  EXPECT_TRUE(state.store(second, judge({}, {}, false, 20)));
  // The older scan finishes last: store answers false, which tells the caller not to announce it,
  // and the held status keeps its timestamp of 20.
  EXPECT_FALSE(state.store(first, judge({}, {}, false, 10)));
  EXPECT_EQ(state.current().last_scanned_timestamp, 20);
  EXPECT_TRUE(state.store(state.begin_scan(), judge({}, {}, false, 30)));
  EXPECT_EQ(state.current().last_scanned_timestamp, 30);
}

}  // namespace
}  // namespace kestry::net
