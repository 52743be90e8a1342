// The network-isolation status in the application: the scan over the program's platform, the
// first scan at start-up, the monitor on the runtime and the shut-down token, and the bodies
// of the status and probe commands.
//
// Thread-safety: any thread; the scans block, the monitor runs on the io threads.
#pragma once

#include <asio/awaitable.hpp>

#include <chrono>
#include <future>
#include <memory>

#include "app/app_handle.h"
#include "app/shutdown_token.h"
#include "common/json.h"
#include "common/result.h"
#include "net/network_monitor.h"
#include "net/network_rescan.h"

namespace kestry::app {

// How often a waiting monitor looks at the shut-down token.
inline constexpr std::chrono::milliseconds kMonitorTokenPoll{100};

net::Scanner network_scanner(AppHandle& app);

// Runs the first scan on the blocking pool; it stores and announces nothing else.
void start_initial_network_scan(AppHandle& app);

// Starts the monitor on `app`'s runtime and returns; the future is ready once it has ended.
// `timer` (when given) replaces the one that waits on the token, and outlives the monitor.
std::future<void> start_network_security_monitor(AppHandle& app,
                                                 std::shared_ptr<ShutdownToken> token,
                                                 net::MonitorTimer* timer = nullptr);

Json get_network_security_status(AppHandle& app);
Json refresh_network_security_status(AppHandle& app);
// The probe on the blocking pool, so the main thread never waits for it.
asio::awaitable<Result<Json>> check_network_connectivity(AppHandle& app);

}  // namespace kestry::app
