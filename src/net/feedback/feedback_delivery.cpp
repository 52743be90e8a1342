/*
 * Posts one JSON body and turns the outcome into success or a sentence for the user. Transport
 * failures are worded by kind, and a status outside 200 to 299 becomes a failure that quotes the
 * number. Apart from the client set-up error, each failure text is finished by or_email, which
 * supplies its closing full stop.
 */
#include "net/feedback/feedback_delivery.h"

#include <fmt/format.h>

#include "common/https_redirects.h"

namespace kestry::net {
namespace {

// Callers leave their sentence without end punctuation: with lead "or email " and support X this
// yields " or email X.", with no support just ".".
std::string or_email(const std::string& support, std::string_view lead) {
  return support.empty() ? "." : fmt::format(" {}{}.", lead, support);
}

}  // namespace

Result<void> deliver_feedback(const std::string& endpoint, const std::string& body,
                              const std::string& support_email,
                              const FeedbackDeliveryLimits& limits) {
  auto client = HttpsClient::create();
  if (!client) return fail("Network client initialization error: " + client.message());
  HttpsRequest request;
  request.url = endpoint;
  request.total_timeout = limits.timeout;
  request.allow_loopback_http = true;
  request.post_body = body;
  request.headers.push_back("Content-Type: application/json");
  HttpsHandlers handlers;
  handlers.on_head = [](long) { return false; };  // only the status counts
  auto response = exchange_following_redirects(*client, request, handlers, limits.max_redirects);
  if (!response) {
    // Each case returns, so the status below is read only from a response that exists; a new
    // failure kind needs its own case here.
    switch (response.error().kind) {
      case HttpsFailure::timed_out:
        return fail("Connection timed out while sending feedback. Please check your internet "
                    "connection" + or_email(support_email, "or email "));
      case HttpsFailure::no_connection:
        return fail("Unable to reach the feedback server. Please check your internet connection" +
                    or_email(support_email, "or email "));
      case HttpsFailure::other:
        return fail("Network error submitting feedback: " + response.message() +
                    ". Please try again later" + or_email(support_email, "or email "));
    }
  }
  const long status = response->status;
  if (status >= 200 && status <= 299) return {};
  return fail(fmt::format("Feedback endpoint returned status HTTP {}. Please try again later{}",
                          status, or_email(support_email, "or email us directly at ")));
}

}  // namespace kestry::net
