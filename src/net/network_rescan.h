// A scan on demand (the refresh command, the air-gap setting's save): scan on the calling
// thread, store, announce to every window, answer. The first scan at start-up only stores.
//
// When a scan that started later has been stored meanwhile, it is that newer status that is
// announced and answered, not the older one this scan found.
//
// Thread-safety: any thread; see `NetworkSecurityState`.
#pragma once

#include <functional>

#include "net/air_gap_status.h"
#include "net/network_security_state.h"
#include "platform/shell.h"

namespace kestry::net {

inline constexpr const char* kNetworkStatusEvent = "kestry-network-security-status";

using Scanner = std::function<AirGapStatus()>;

AirGapStatus rescan_and_announce(NetworkSecurityState& state, const Scanner& scan,
                                 platform::Shell& shell);

void scan_and_store(NetworkSecurityState& state, const Scanner& scan);

}  // namespace kestry::net
