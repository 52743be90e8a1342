/*
 * Runs one feedback submission from refusal checks to delivery. The order matters: the air gap is
 * tested before anything else, and the logs are read only once the payload is valid and an
 * endpoint is present. The first failure ends the call with its text.
 */
#include "net/feedback/feedback_service.h"

#include "common/time.h"
#include "common/unicode.h"
#include "kestry_release_defaults.h"
#include "net/feedback/feedback_validation.h"

namespace kestry::net {

std::string feedback_endpoint(const config::EnvLookup& env) {
  // A value that is not valid UTF-8 counts as unset and gives way to the built-in endpoint.
  if (auto value = env("KESTRY_FEEDBACK_ENDPOINT"); value && is_valid_utf8(*value)) return *value;
  return kBuiltFeedbackEndpoint;
}

std::string feedback_support_email() { return kBuiltSupportEmail; }

Result<Json> submit_feedback_report(const FeedbackPayload& payload,
                                    const FeedbackSubmission& submission) {
  // Either source is enough to refuse: the setting alone, or a held status that reports an air gap
  // or an enforced network cut. Without a status the setting decides.
  if (submission.network_prohibited ||
      (submission.status &&
       (submission.status->is_air_gapped || submission.status->is_network_cut_enforced))) {
    return fail(kFeedbackAirGapRefusal);
  }
  auto validated = validate_feedback(payload);
  if (!validated) return validated.error();
  if (submission.endpoint.empty()) return fail(kFeedbackNotConfigured);

  FeedbackReportFacts facts = submission.facts;
  facts.feedback_id = submission.new_id();
  facts.timestamp = submission.now_rfc3339 ? submission.now_rfc3339() : utc_now_rfc3339();
  const std::string body = assemble_feedback_report(payload, *validated, facts).dump();
  auto delivered =
      deliver_feedback(submission.endpoint, body, submission.support_email, submission.limits);
  if (!delivered) return delivered.error();
  Json result = Json::object();
  result["success"] = true;
  result["message"] = kFeedbackSubmitted;
  return result;
}

}  // namespace kestry::net
