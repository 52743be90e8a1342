#include "app/feedback.h"

#include "app/app_context.h"
#include "config/config_store.h"
#include "net/feedback/feedback_service.h"
#include "net/feedback/recent_logs.h"

namespace kestry::app {

asio::awaitable<Result<Json>> submit_feedback(AppHandle& app, net::FeedbackPayload payload) {
  // Only references cross into the pool: GCC 12 mishandles a lambda that owns strings when a
  // coroutine hands it on. The payload lives in this coroutine's frame until the work is done.
  auto result = co_await app.runtime.blocking([&app, &payload]() -> Result<Json> {
    net::FeedbackSubmission submission;
    submission.network_prohibited =
        config::app_config_snapshot()->network_prohibited.value_or(false);
    submission.status = net::current_network_status(app.state.network);
    submission.endpoint = net::feedback_endpoint(config::process_env);
    submission.support_email = net::feedback_support_email();
    submission.facts = net::running_program_facts();
    submission.facts.env = config::process_env;
    if (payload.include_diagnostics) {
      submission.facts.log_dir =
          net::application_log_dir(config::app_data_dir(), kAppIdentifier);
    }
    return net::submit_feedback_report(payload, submission);
  });
  co_return result;
}

}  // namespace kestry::app
