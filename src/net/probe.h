// The connectivity probe: whether some endpoint accepts a TCP connection now. Stage 1 tries
// literal addresses in order (500 ms each, no name resolution); stage 2 resolves one host
// name (at most 2 s) and tries its first address only (1 s). The first connection that opens
// answers true; it is closed at once and no data is sent.
//
// No endpoint is compiled in: the targets are build settings, empty by default, which the
// environment overrides (KESTRY_PROBE_ADDRESSES: "ip[:port]" entries separated by commas,
// IPv6 in brackets when a port follows; KESTRY_PROBE_HOST: "name[:port]"; port 443 when left
// out). With no target the probe answers false and connects to nothing.
//
// Once onboarding is complete the air-gap setting forbids the probe; before that it runs even
// with the setting on.
//
// Thread-safety: blocks the calling thread for the whole probe; run it on the blocking pool.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "platform/name_resolver.h"
#include "platform/tcp_connector.h"

namespace kestry::net {

inline constexpr std::chrono::milliseconds kAddressConnectTimeout{500};
inline constexpr std::chrono::milliseconds kHostResolveLimit{2000};
inline constexpr std::chrono::milliseconds kHostConnectTimeout{1000};
inline constexpr uint16_t kProbePort = 443;

struct ProbeHost {
  std::string name;
  uint16_t port = kProbePort;
};

struct ProbeTargets {
  std::vector<std::string> addresses;  // as written; one that does not parse is skipped
  std::optional<ProbeHost> host;
};

// The two settings' texts as targets. A host whose port does not read is no target.
ProbeTargets probe_targets(std::string_view addresses, std::string_view host);
// The build's targets, each replaced by its environment variable when that is set.
ProbeTargets configured_probe_targets();

bool check_network_connectivity(const config::AppConfig& config, const ProbeTargets& targets,
                                platform::TcpConnector& connector,
                                platform::NameResolver& resolver);

}  // namespace kestry::net
