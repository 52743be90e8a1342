// The connectivity probe against loopback endpoints, with a connector that counts attempts and
// a resolver that answers from a table; no test asks the system's resolver for a name.
#include "net/probe.h"

#include <poll.h>

#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "platform/fake/counting_connector.h"
#include "platform/fake/table_resolver.h"
#include "platform/linux/getaddrinfo_resolver.h"
#include "platform/linux/socket_connector.h"
#include "support/loopback_sockets.h"
#include "support/private_network.h"

namespace kestry::net {
namespace {

using platform::ConnectOutcome;

// The attempts are real loopback connects: counting_ is built around real_ and lists the outcomes
// in order. The list grows through a whole test body, so a test that probes twice reads the
// attempts of both calls together.
class Probe : public testing::Test {
 protected:
  void SetUp() override { test::enter_private_network(); }

  bool probe(const ProbeTargets& targets, bool onboarded = false, bool prohibited = false) {
    config::AppConfig config;
    config.has_completed_onboarding = onboarded;
    config.network_prohibited = prohibited;
    return check_network_connectivity(config, targets, counting_, resolver_);
  }
  std::vector<ConnectOutcome> outcomes() const {
    std::vector<ConnectOutcome> out;
    for (const auto& [endpoint, outcome] : counting_.attempts()) out.push_back(outcome);
    return out;
  }
  static std::string at(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

  // Members are initialised in declaration order, so real_ has to stay above counting_, which
  // takes it at construction.
  platform::linux::SocketConnector real_;
  platform::fake::CountingConnector counting_{real_};
  platform::fake::TableResolver resolver_;
};

TEST_F(Probe, NoTargetOrTheAirGapAfterOnboardingMeansNoAttempt) {
  auto listener = test::bind_loopback(SOCK_STREAM, false, 4);
  ASSERT_TRUE(listener);
  const ProbeTargets reachable = probe_targets(at(listener->port), "");
  // Targets built from {} hold neither address nor host. Both refusals come before the call that
  // connects, so the empty list between them covers the two.
  EXPECT_FALSE(probe({}));
  EXPECT_FALSE(probe(reachable, /*onboarded=*/true, /*prohibited=*/true));
  EXPECT_TRUE(outcomes().empty());
  EXPECT_TRUE(probe(reachable, /*onboarded=*/false, /*prohibited=*/true))
      << "before onboarding ends the setting does not stop the probe";
}

TEST_F(Probe, ARefusedAddressIsFollowedByTheNextOne) {
  auto closed = test::bind_loopback(SOCK_STREAM);  // bound, not listening: refuses
  auto listener = test::bind_loopback(SOCK_STREAM, false, 4);
  ASSERT_TRUE(closed && listener);
  // Three address texts lead to two attempts: the first makes none, the closed port refuses, and
  // the listener accepts and ends the probe.
  EXPECT_TRUE(probe(probe_targets("not-an-address, " + at(closed->port) + "," + at(listener->port),
                                  "never.asked")));
  EXPECT_EQ(outcomes(), (std::vector{ConnectOutcome::failed, ConnectOutcome::connected}))
      << "the text that does not parse is skipped; the host is not needed";
}

TEST_F(Probe, AListenerWithAFullBacklogTimesOut) {
  auto listener = test::bind_loopback(SOCK_STREAM, false, 0);
  ASSERT_TRUE(listener);
  // Connections queue until the accept queue is full; after that the listener drops SYNs.
  std::vector<UniqueFd> queued;
  // The queue may take more than the nominal backlog of 0, so the loop connects until one attempt
  // is still unfinished after 200 ms, with 8 as the upper bound. The connects do not block; poll
  // does the waiting.
  for (int i = 0; i < 8; ++i) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    socklen_t length = 0;
    sockaddr_storage address = test::loopback_address(false, listener->port, length);
    ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length);
    pollfd p{fd.get(), POLLOUT, 0};
    const bool completed = ::poll(&p, 1, 200) == 1;
    // Moved into the vector before the break, so the unfinished socket also stays open while the
    // probe runs.
    queued.push_back(std::move(fd));
    if (!completed) break;
  }
  EXPECT_FALSE(probe(probe_targets(at(listener->port), "")));
  EXPECT_EQ(outcomes(), std::vector{ConnectOutcome::timed_out});
}

TEST_F(Probe, TheHostStageUsesTheResolversFirstAddress) {
  auto listener = test::bind_loopback(SOCK_STREAM, false, 4);
  ASSERT_TRUE(listener);
  const std::string host = "probe.test:" + std::to_string(listener->port);
  EXPECT_FALSE(probe(probe_targets("", host))) << "a name that does not resolve";
  EXPECT_TRUE(outcomes().empty());
  // The entry carries port 1 and the listener another, so the port check at the end shows that the
  // attempt takes its port from the host text.
  resolver_.answer("probe.test", *platform::parse_ip_endpoint("127.0.0.1", 1));
  EXPECT_TRUE(probe(probe_targets("", host)));
  ASSERT_EQ(counting_.attempts().size(), 1u);
  EXPECT_EQ(counting_.attempts()[0].first.port, listener->port);
}

TEST(ProbeTargetTexts, AddressesAndHostReadAsWritten) {
  // Splitting at commas gives four pieces; blanks around the first are trimmed and the two empty
  // ones are dropped.
  const ProbeTargets t = probe_targets(" 192.0.2.1 ,[2001:db8::1]:853,, ", "example.test");
  EXPECT_EQ(t.addresses, (std::vector<std::string>{"192.0.2.1", "[2001:db8::1]:853"}));
  ASSERT_TRUE(t.host);
  EXPECT_EQ(t.host->name, "example.test");
  EXPECT_EQ(t.host->port, 443);
  EXPECT_EQ(probe_targets("", "example.test:8443").host->port, 8443);
  EXPECT_FALSE(probe_targets("", "example.test:0").host);
  EXPECT_FALSE(probe_targets("", "").host);

  // A row is a text, whether it parses, and the port expected with 443 as the default. An IPv6
  // address needs brackets to carry a port. Port 0, a port above 65535 and an unclosed bracket are
  // refused; the port in those rows is not compared.
  const std::tuple<const char*, bool, uint16_t> endpoints[] = {
      {"192.0.2.1", true, 443},      {"192.0.2.1:53", true, 53}, {"2001:db8::1", true, 443},
      {"[2001:db8::1]:853", true, 853}, {"[::1]", true, 443},   {"host.test", false, 0},
      {"192.0.2.1:0", false, 0},     {"192.0.2.1:70000", false, 0}, {"[::1", false, 0}};
  for (auto [text, parses, port] : endpoints) {
    auto e = platform::parse_ip_endpoint(text, 443);
    EXPECT_EQ(e.has_value(), parses) << text;
    if (e) {
      EXPECT_EQ(e->port, port) << text;
    }
  }
}

TEST(GetaddrinfoResolver, ANumericHostComesBackAsItsAddress) {
  platform::linux::GetaddrinfoResolver resolver;
  auto endpoint = resolver.resolve_first("127.0.0.1", 8443, kHostResolveLimit);
  ASSERT_TRUE(endpoint);
  EXPECT_FALSE(endpoint->ipv6);
  // The array has 16 bytes for both families; an IPv4 address fills the first four and the
  // initialiser leaves the other twelve at zero.
  EXPECT_EQ(endpoint->address, (std::array<uint8_t, 16>{127, 0, 0, 1}));
  EXPECT_EQ(endpoint->port, 8443);
}

TEST(GetaddrinfoResolver, ALookupThatOutlastsTheLimitGivesNothing) {
  // Two promises steer the lookup: open lets it go on, answered reports what it was asked. opened
  // is made from open, so open has to be declared first.
  struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::promise<std::string> answered;
  };
  // Shared ownership, because the lookup can still be running after resolve_first has returned;
  // the copy in the lambda keeps the promises alive until then.
  auto gate = std::make_shared<Gate>();
  std::future<std::string> answered = gate->answered.get_future();
  platform::linux::GetaddrinfoResolver resolver(
      [gate](const std::string& host, uint16_t port) -> std::optional<platform::IpEndpoint> {
        gate->opened.wait();
        gate->answered.set_value(host + ":" + std::to_string(port));
        return platform::parse_ip_endpoint("127.0.0.1", port);
      });
  // The lookup answers only once the call has given up, so nothing but the limit ends the wait.
  EXPECT_FALSE(resolver.resolve_first("slow.test", 8443, std::chrono::milliseconds(50)));
  // Released after the timeout, the lookup can finish. answered.get() waits for that and shows
  // that host and port had reached it unchanged.
  gate->open.set_value();
  EXPECT_EQ(answered.get(), "slow.test:8443");

  platform::linux::GetaddrinfoResolver answering(
      [](const std::string&, uint16_t port) { return platform::parse_ip_endpoint("::1", port); });
  auto endpoint = answering.resolve_first("fast.test", 8443, kHostResolveLimit);
  ASSERT_TRUE(endpoint);
  EXPECT_TRUE(endpoint->ipv6);
  EXPECT_EQ(endpoint->port, 8443);
}

}  // namespace
}  // namespace kestry::net
