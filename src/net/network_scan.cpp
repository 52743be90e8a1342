/*
 * Looks at no socket or adapter: the current time is its only input.
 */
#include "net/network_scan.h"

#include "common/time.h"

namespace kestry::net {

AirGapStatus scan_network_security() { return fail_closed_air_gap_status(unix_millis_now()); }

}  // namespace kestry::net
