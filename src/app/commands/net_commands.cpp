// Connectivity services: the network-isolation status, the connectivity probe, updates and
// feedback.
#include "app/commands/registration.h"

namespace kestry::app {

void register_net_commands(CommandTable& t) {
  using namespace arg;
  constexpr auto sync = RunMode::sync;
  constexpr auto async = RunMode::async;

  t.unbuilt(async, "apply_update", arguments(), "null");
  t.unbuilt(async, "check_for_updates", arguments(), "UpdateInfo");
  t.unbuilt(sync, "check_network_connectivity", arguments(), "boolean");
  t.unbuilt(async, "download_update", arguments(), "text");
  t.unbuilt(sync, "get_network_security_status", arguments(), "AirGapStatus");
  t.unbuilt(async, "install_update", arguments(), "null");
  t.unbuilt(sync, "refresh_network_security_status", arguments(), "AirGapStatus");
  t.unbuilt(async, "submit_feedback", arguments(record("payload", "FeedbackPayload")),
            "record of success (boolean) and message (text)");
}

}  // namespace kestry::app
