// The one check of a feedback request before a report is built: subject and message trimmed
// of Unicode white space and bounded in code points, the type reduced to the known words.
//
// Thread-safety: pure.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "net/feedback/feedback_payload.h"

namespace kestry::net {

struct ValidatedFeedback {
  std::string_view subject;  // into the payload, which outlives this
  std::string_view message;
  std::string feedback_type;  // "bug", "crash", "feature", "general" or "ux_friction"
};

// The first failing bound's text: subject under 3 or over 200 code points, message over 5000.
Result<ValidatedFeedback> validate_feedback(const FeedbackPayload& payload);

}  // namespace kestry::net
