// Posts a feedback report and words the outcome. Redirects are followed here, hop by hop, so
// that every address is checked: https, or plain http only to a loopback IP literal (a local
// receiver); a hop to anything else ends the delivery before it connects.
//
// Thread-safety: blocks for the exchange; concurrent deliveries share nothing.
#pragma once

#include <chrono>
#include <string>

#include "common/result.h"

namespace kestry::net {

struct FeedbackDeliveryLimits {
  std::chrono::milliseconds timeout{15000};  // the whole exchange, every hop included
  int max_redirects = 5;
};

// The error texts end with the support address ("… or email <address>.") when there is one,
// and with a full stop before " or email" when there is none.
Result<void> deliver_feedback(const std::string& endpoint, const std::string& body,
                              const std::string& support_email,
                              const FeedbackDeliveryLimits& limits = {});

}  // namespace kestry::net
