// One network-isolation scan: the sockets this process owns and the machine's active adapters,
// judged against the air-gap setting. Blocks the calling thread; has no failure.
//
// Until the scan over /proc and getifaddrs is built, the answer is the fail-closed status
// stamped with the time of the call, so nothing downstream mistakes "not scanned" for "open".
#pragma once

#include "net/air_gap_status.h"

namespace kestry::net {

AirGapStatus scan_network_security();

}  // namespace kestry::net
