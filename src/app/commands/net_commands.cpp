// Connectivity services: the network-isolation status, the connectivity probe, updates and
// feedback.
#include "app/commands/registration.h"

#include "app/network_security.h"

namespace kestry::app {

void register_net_commands(CommandTable& t) {
  using namespace arg;
  constexpr auto async = RunMode::async;

  t.unbuilt(async, "apply_update", arguments(), "null");
  t.unbuilt(async, "check_for_updates", arguments(), "UpdateInfo");
  t.async("check_network_connectivity", arguments(), "boolean",
          [](AppHandle& app) { return check_network_connectivity(app); });
  t.unbuilt(async, "download_update", arguments(), "text");
  t.sync("get_network_security_status", arguments(), "AirGapStatus",
         [](AppHandle& app) -> Result<Json> { return get_network_security_status(app); });
  t.unbuilt(async, "install_update", arguments(), "null");
  t.sync("refresh_network_security_status", arguments(), "AirGapStatus",
         [](AppHandle& app) -> Result<Json> { return refresh_network_security_status(app); });
  t.unbuilt(async, "submit_feedback", arguments(record("payload", "FeedbackPayload")),
            "record of success (boolean) and message (text)");
}

}  // namespace kestry::app
