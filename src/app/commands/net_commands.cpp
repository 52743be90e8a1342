// Connectivity services: the network-isolation status, the connectivity probe, updates and
// feedback.
#include "app/commands/registration.h"

#include "app/feedback.h"
#include "app/network_security.h"
#include "app/updates.h"

namespace kestry::app {

// Fills the command table with entries that each pair a name with an argument list, an answer type
// and a handler forwarding to the function of the same name. A handler gets the application handle
// first and then its decoded arguments. The two network security status commands are plain
// synchronous calls, while the rest go through async, where the handler returns what the called
// function starts.
void register_net_commands(CommandTable& t) {
  using namespace arg;

  t.async("apply_update", arguments(), "null", [](AppHandle& app) { return apply_update(app); });
  t.async("check_for_updates", arguments(), "UpdateInfo",
          [](AppHandle& app) { return check_for_updates(app); });
  t.async("check_network_connectivity", arguments(), "boolean",
          [](AppHandle& app) { return check_network_connectivity(app); });
  t.async("download_update", arguments(), "null",
          [](AppHandle& app) { return download_update(app); });
  // The stated return type converts the status into a Result of Json, so the table receives the
  // same kind of answer as from its other synchronous handlers.
  t.sync("get_network_security_status", arguments(), "AirGapStatus",
         [](AppHandle& app) -> Result<Json> { return get_network_security_status(app); });
  t.async("install_update", arguments(), "null",
          [](AppHandle& app) { return install_update(app); });
  t.sync("refresh_network_security_status", arguments(), "AirGapStatus",
         [](AppHandle& app) -> Result<Json> { return refresh_network_security_status(app); });
  t.async("submit_feedback",
          arguments(record("payload", "FeedbackPayload", &net::read_feedback_payload)),
          "record of success (boolean) and message (text)",
          [](AppHandle& app, net::FeedbackPayload payload) {
            // The handler is not a coroutine, so its payload ends when the call returns; the move
            // hands the contents on.
            return submit_feedback(app, std::move(payload));
          });
}

}  // namespace kestry::app
