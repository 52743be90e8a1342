/*
 * Binds the network scan to the application's inventory and clock and runs it once on the blocking
 * pool at start-up, from a monitor coroutine, and directly for a refresh. These share
 * app.state.network, which the status command reads without scanning. The connectivity probe is
 * separate and works from the configuration snapshot, the connector and the resolver.
 */
#include "app/network_security.h"

#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <exception>
#include <optional>

#include "config/config_store.h"
#include "net/network_security.h"
#include "net/probe.h"

namespace kestry::app {
namespace {

// Waits on the runtime, looking at the token every `kMonitorTokenPoll`, since the token has
// no way to wake a timer.
class TokenTimer final : public net::MonitorTimer {
 public:
  explicit TokenTimer(std::shared_ptr<ShutdownToken> token) : token_(std::move(token)) {}

  asio::awaitable<bool> wait(std::chrono::milliseconds period) override {
    using Clock = std::chrono::steady_clock;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    const auto end = Clock::now() + period;
    // A period of 250 ms is waited out as about 100, 100 and 50 ms, so a cancelled token is
    // noticed within roughly one poll; the min keeps the last wait from overrunning the period.
    while (!token_->cancelled() && Clock::now() < end) {
      timer.expires_at(std::min(end, Clock::now() + kMonitorTokenPoll));
      co_await timer.async_wait(asio::use_awaitable);
    }
    co_return token_->cancelled();
  }

 private:
  std::shared_ptr<ShutdownToken> token_;
};

asio::awaitable<void> run_monitor(AppHandle& app, std::shared_ptr<ShutdownToken> token,
                                  net::MonitorTimer* injected) {
  TokenTimer own(std::move(token));
  net::MonitorTimer& timer = injected ? *injected : own;
  net::Scanner scan = network_scanner(app);
  // The monitor gets the scan in two forms: one that runs on the blocking pool and turns a
  // standard exception into an empty result, and the plain one, which blocks its caller and lets
  // exceptions through.
  net::MonitorScans scans{
      // The pool's function holds only a reference, and the result is taken before co_return:
      // GCC 12 frees a by-value capture of a co_return'd co_await twice.
      [&app, scan]() -> asio::awaitable<std::optional<net::AirGapStatus>> {
        // This refers to the copy captured by the lambda, so the lambda object has to stay alive
        // until its coroutine finishes.
        const net::Scanner& run = scan;
        auto status = co_await app.runtime.blocking([&run]() -> std::optional<net::AirGapStatus> {
          try {
            return run();
          } catch (const std::exception&) {
            return std::nullopt;
          }
        });
        co_return status;
      },
      scan};
  co_await net::network_security_monitor(app.state.network, app.platform.shell, timer,
                                         std::move(scans));
}

}  // namespace

net::Scanner network_scanner(AppHandle& app) {
  // The platform parts are captured by reference, so they must outlive every copy of the scanner.
  return [&inventory = app.platform.network_inventory, &clock = app.platform.clock] {
    return net::scan_network_security(inventory, clock);
  };
}

void start_initial_network_scan(AppHandle& app) {
  asio::post(app.runtime.blocking_pool(),
             [network = app.state.network, scan = network_scanner(app)]() mutable {
               net::scan_and_store(network, scan);
             });
}

std::future<void> start_network_security_monitor(AppHandle& app,
                                                 std::shared_ptr<ShutdownToken> token,
                                                 net::MonitorTimer* timer) {
  auto ended = std::make_shared<std::promise<void>>();
  auto future = ended->get_future();
  // The handler drops the exception and sets the promise, so the future also becomes ready when
  // the monitor fails, without rethrowing the cause.
  asio::co_spawn(app.runtime.io(), run_monitor(app, std::move(token), timer),
                 [ended](std::exception_ptr) { ended->set_value(); });
  return future;
}

Json get_network_security_status(AppHandle& app) {
  return net::to_json(net::current_network_status(app.state.network));
}

Json refresh_network_security_status(AppHandle& app) {
  return net::to_json(
      net::rescan_and_announce(app.state.network, network_scanner(app), app.platform.shell));
}

asio::awaitable<Result<Json>> check_network_connectivity(AppHandle& app) {
  bool online = co_await app.runtime.blocking([&app] {
    // The temporary snapshot lives until the end of this full expression, which keeps the
    // configuration alive for the whole probe.
    return net::check_network_connectivity(*config::app_config_snapshot(),
                                           net::configured_probe_targets(),
                                           app.platform.connector, app.platform.resolver);
  });
  co_return Json(online);
}

}  // namespace kestry::app
