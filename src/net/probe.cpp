/*
 * Turns two setting strings into targets and tries them in turn until one accepts a connection.
 * Entries that cannot be read are passed over instead of failing the probe, so the answer is a
 * plain yes or no.
 */
#include "net/probe.h"

#include <cstdlib>

#include "common/unicode.h"
#include "kestry_probe_defaults.h"
#include "platform/ip_endpoint.h"

namespace kestry::net {

ProbeTargets probe_targets(std::string_view addresses, std::string_view host) {
  ProbeTargets targets;
  while (!addresses.empty()) {
    size_t comma = addresses.find(',');
    std::string_view entry = trim_unicode_view(addresses.substr(0, comma));
    if (!entry.empty()) targets.addresses.emplace_back(entry);
    // The last entry has no comma, so the whole rest is removed, which ends the loop.
    addresses.remove_prefix(comma == std::string_view::npos ? addresses.size() : comma + 1);
  }
  host = trim_unicode_view(host);
  if (!host.empty()) {
    ProbeHost target;
    size_t colon = host.rfind(':');
    target.name = std::string(host.substr(0, colon));
    if (colon != std::string_view::npos) {
      auto port = platform::parse_port(host.substr(colon + 1));
      // Gives up the host only; the addresses gathered above are still returned.
      if (!port) return targets;
      target.port = *port;
    }
    if (!target.name.empty()) targets.host = std::move(target);
  }
  return targets;
}

ProbeTargets configured_probe_targets() {
  const char* addresses = std::getenv("KESTRY_PROBE_ADDRESSES");
  const char* host = std::getenv("KESTRY_PROBE_HOST");
  // A variable that is set but empty still replaces the built-in value, which is how a target can
  // be switched off.
  return probe_targets(addresses ? addresses : kBuiltProbeAddresses,
                       host ? host : kBuiltProbeHost);
}

bool check_network_connectivity(const config::AppConfig& config, const ProbeTargets& targets,
                                platform::TcpConnector& connector,
                                platform::NameResolver& resolver) {
  // Both flags must be set to forbid the probe; an unset one counts as false.
  if (config.has_completed_onboarding.value_or(false) && config.network_prohibited.value_or(false)) {
    return false;
  }
  for (const auto& text : targets.addresses) {
    auto endpoint = platform::parse_ip_endpoint(text, kProbePort);
    if (!endpoint) continue;
    if (connector.connect(*endpoint, kAddressConnectTimeout) == platform::ConnectOutcome::connected) {
      return true;
    }
  }
  if (!targets.host) return false;
  // Reached only after the addresses have failed, so with two of them the limits add up to 2 x 500
  // + 2000 + 1000 ms, or 4 seconds.
  auto endpoint = resolver.resolve_first(targets.host->name, targets.host->port, kHostResolveLimit);
  if (!endpoint) return false;
  return connector.connect(*endpoint, kHostConnectTimeout) == platform::ConnectOutcome::connected;
}

}  // namespace kestry::net
