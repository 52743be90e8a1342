/*
 * Builds the isolation status used until a scan has a result, and turns statuses into the JSON
 * sent to the interface. The status serializer calls the socket one for each entry and copies the
 * counts as they stand, so whoever fills the struct must keep them in step with `sockets`.
 */
#include "net/air_gap_status.h"

namespace kestry::net {

// Fields not set here keep their defaults: no sockets, zero counts and both `has_` flags false.
// The timestamp is the caller's time, not that of a finished scan.
AirGapStatus fail_closed_air_gap_status(int64_t now_unix_ms) {
  AirGapStatus s;
  s.is_air_gapped = true;
  s.is_network_cut_enforced = true;
  s.adapter_summary = "Air-gapped (sealed default)";
  s.status_level = "sealed";
  s.verdict_title = "Air-Gapped & Sealed";
  s.verdict_description = "Initial fail-closed state. Background security scan in progress.";
  s.safe_for_decryption = true;
  s.last_scanned_timestamp = now_unix_ms;
  return s;
}

Json to_json(const SocketEntry& e) {
  Json j = Json::object();
  j["protocol"] = e.protocol;
  j["localAddress"] = e.local_address;
  // The key is written even without a remote address, so readers can rely on its presence.
  j["remoteAddress"] = e.remote_address ? Json(*e.remote_address) : Json(nullptr);
  j["state"] = e.state;
  j["pid"] = e.pid;
  j["isListener"] = e.is_listener;
  return j;
}

Json to_json(const AirGapStatus& s) {
  // Made an array explicitly so that a status without sockets gives [] and not null.
  Json sockets = Json::array();
  for (const auto& e : s.sockets) sockets.push_back(to_json(e));
  Json j = Json::object();
  j["isAirGapped"] = s.is_air_gapped;
  j["isNetworkCutEnforced"] = s.is_network_cut_enforced;
  j["hasListeners"] = s.has_listeners;
  j["hasActiveConnections"] = s.has_active_connections;
  j["totalSocketsCount"] = s.total_sockets_count;
  j["listenersCount"] = s.listeners_count;
  j["activeConnectionsCount"] = s.active_connections_count;
  j["sockets"] = std::move(sockets);
  j["activeAdaptersCount"] = s.active_adapters_count;
  j["adapterSummary"] = s.adapter_summary;
  j["statusLevel"] = s.status_level;
  j["verdictTitle"] = s.verdict_title;
  j["verdictDescription"] = s.verdict_description;
  j["safeForDecryption"] = s.safe_for_decryption;
  j["lastScannedTimestamp"] = s.last_scanned_timestamp;
  return j;
}

}  // namespace kestry::net
