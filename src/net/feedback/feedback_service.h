// The body of `submit_feedback`: refuse while the air gap forbids the network, validate, build
// the report, post it once. No state between calls; an unsent report is lost.
//
// Thread-safety: blocks for the exchange; concurrent submissions share nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "config/app_data_dir.h"
#include "net/air_gap_status.h"
#include "net/feedback/feedback_delivery.h"
#include "net/feedback/feedback_payload.h"
#include "net/feedback/feedback_report.h"

namespace kestry::net {

inline constexpr const char* kFeedbackAirGapRefusal =
    "Feedback submission blocked: Workspace is currently in Air-Gap mode. Disable Air-Gap mode "
    "in Settings to submit feedback.";
inline constexpr const char* kFeedbackNotConfigured = "Feedback is not configured in this build.";
inline constexpr const char* kFeedbackSubmitted =
    "Feedback submitted successfully. Thank you for helping improve Kestry!";

struct FeedbackSubmission {
  bool network_prohibited = false;       // the air-gap setting
  std::optional<AirGapStatus> status;    // the held verdict, when there is one
  std::string endpoint;                  // empty: not configured
  std::string support_email;             // empty: none
  // The facts without identifier and time, which come from these (asked once each).
  FeedbackReportFacts facts;
  std::function<std::string()> new_id = new_uuid_v4;
  std::function<std::string()> now_rfc3339;
  FeedbackDeliveryLimits limits;
};

// `KESTRY_FEEDBACK_ENDPOINT` verbatim when set and valid UTF-8, else the built-in endpoint.
std::string feedback_endpoint(const config::EnvLookup& env);
// The built-in support address.
std::string feedback_support_email();

// {success: true, message} or the error text.
Result<Json> submit_feedback_report(const FeedbackPayload& payload,
                                    const FeedbackSubmission& submission);

}  // namespace kestry::net
