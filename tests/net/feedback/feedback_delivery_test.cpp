/*
 * Runs feedback delivery against HTTP receivers on the loopback interface and checks both the
 * outcome and the exact wording shown to the user. The first tests call deliver_feedback directly
 * for statuses, redirects, time-outs and refused connections. The submission test goes through
 * submit_feedback_report, which puts the air gap, subject and endpoint checks ahead of any reading
 * or sending. Hit counters on the receivers prove that a refused request was not sent.
 */
#include "net/feedback/feedback_delivery.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/feedback/feedback_service.h"
#include "support/loopback_http.h"

namespace kestry::net {
namespace {

using namespace std::chrono_literals;
using test::LoopbackReceiver;

// The target may be a bare path, which the client has to resolve against the address it just
// asked.
void redirect(httplib::Response& response, const std::string& to, int status = 302) {
  response.status = status;
  response.set_header("Location", to);
}

// Success is judged by the last answer after redirects, and 204 counts as well as 200.
TEST(FeedbackDelivery, StatusDecidesTheOutcome) {
  LoopbackReceiver receiver([](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/ok") response.status = 204;
    else if (request.path == "/moved") redirect(response, "/final");
    else if (request.path == "/kept") redirect(response, "/final", 307);
    else if (request.path == "/final") response.status = 200;
    else response.status = 404;
  });
  EXPECT_TRUE(deliver_feedback(receiver.url("/ok"), R"({"a":1})", "help@example.org"));
  EXPECT_EQ(receiver.last_body(), R"({"a":1})");
  EXPECT_EQ(receiver.last_type(), "application/json");
  EXPECT_TRUE(deliver_feedback(receiver.url("/moved"), "{}", ""));
  EXPECT_TRUE(deliver_feedback(receiver.url("/kept"), R"({"b":2})", ""));
  EXPECT_EQ(receiver.last_body(), R"({"b":2})");  // a 307 repeats the POST
  auto missing = deliver_feedback(receiver.url("/absent"), "{}", "help@example.org");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message(),
            "Feedback endpoint returned status HTTP 404. Please try again later or email us "
            "directly at help@example.org.");
  // With no contact address the sentence ends early instead of naming an empty one.
  missing = deliver_feedback(receiver.url("/absent"), "{}", "");
  EXPECT_EQ(missing.message(), "Feedback endpoint returned status HTTP 404. Please try again later.");
}

TEST(FeedbackDelivery, RedirectLimitAndForeignPlainTextHops) {
  // This receiver would answer 200, so a hop that wrongly reached it would show up as a success
  // and as a hit. It is declared first because the other handler refers to it.
  LoopbackReceiver foreign([](const httplib::Request&, httplib::Response& response) {
    response.status = 200;
  });
  LoopbackReceiver receiver([&](const httplib::Request& request, httplib::Response& response) {
    const std::string& path = request.path;
    if (path.rfind("/hop/", 0) == 0) {
      // Drops the five characters of "/hop/" to leave the count. "/hop/5" redirects five times
      // before "/hop/0" answers 200, which is the limit; "/hop/6" needs one more and fails.
      const int n = std::stoi(path.substr(5));
      if (n == 0) response.status = 200;
      else redirect(response, "/hop/" + std::to_string(n - 1));
    } else if (path == "/away") {
      redirect(response, "http://other.localhost:" + std::to_string(foreign.port()) + "/");
    } else if (path == "/named") {
      // Even the plain name localhost is refused as a plain http target here.
      redirect(response, "http://localhost:" + std::to_string(foreign.port()) + "/");
    }
  });
  EXPECT_TRUE(deliver_feedback(receiver.url("/hop/5"), "{}", ""));
  const std::string kNetwork = "Network error submitting feedback: ";
  for (const char* path : {"/hop/6", "/away", "/named"}) {
    auto refused = deliver_feedback(receiver.url(path), "{}", "help@example.org");
    ASSERT_FALSE(refused) << path;
    EXPECT_EQ(refused.message().rfind(kNetwork, 0), 0u) << refused.message();
    EXPECT_TRUE(refused.message().ends_with(". Please try again later or email help@example.org."))
        << refused.message();
  }
  // The refusal has to come before the request, since an error after contact would already have
  // sent the report.
  EXPECT_EQ(foreign.hits(), 0);
  // Text that cannot be read as an address takes the same network error form, here without a
  // contact address.
  auto not_a_url = deliver_feedback("not a url", "{}", "");
  ASSERT_FALSE(not_a_url);
  EXPECT_EQ(not_a_url.message().rfind(kNetwork, 0), 0u);
  EXPECT_TRUE(not_a_url.message().ends_with(". Please try again later."));
}

TEST(FeedbackDelivery, TimeOutAndNoConnection) {
  LoopbackReceiver slow([](const httplib::Request&, httplib::Response& response) {
    // Ten times the 200 ms limit set below, so a slow machine does not turn the time-out into a
    // success.
    std::this_thread::sleep_for(2s);
    response.status = 200;
  });
  auto late = deliver_feedback(slow.url(), "{}", "help@example.org", {.timeout = 200ms});
  ASSERT_FALSE(late);
  EXPECT_EQ(late.message(),
            "Connection timed out while sending feedback. Please check your internet connection "
            "or email help@example.org.");
  int closed_port = 0;
  {
    // Lends a port number that was just in use. The receiver is gone at the closing brace, and the
    // test relies on nothing listening there afterwards.
    LoopbackReceiver gone([](const httplib::Request&, httplib::Response&) {});
    closed_port = gone.port();
  }
  auto unreachable =
      deliver_feedback("http://127.0.0.1:" + std::to_string(closed_port) + "/", "{}", "");
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.message(),
            "Unable to reach the feedback server. Please check your internet connection.");
}

// The subject is too short on purpose: an air gap refusal for this payload proves that check runs
// before the subject is looked at. Diagnostics are asked for so that a submission that got too far
// would read the environment.
FeedbackPayload short_subject_payload() {
  FeedbackPayload payload;
  payload.subject = "a";
  payload.feedback_type = "bug";
  payload.include_diagnostics = true;
  return payload;
}

// The settings are cleared one by one, and each step exposes the next check: the prohibited flag,
// the status, the subject length, then the endpoint.
TEST(FeedbackSubmission, AirGapAndConfigurationComeBeforeAnyIo) {
  LoopbackReceiver receiver([](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
  });
  FeedbackSubmission submission;
  submission.endpoint = receiver.url();
  submission.facts = running_program_facts();
  // The log folder and the environment must not be touched on a refusal.
  submission.facts.log_dir = "/nonexistent/logs";
  submission.facts.env = [](std::string_view) -> std::optional<std::string> {
    ADD_FAILURE() << "the environment was read";
    return std::nullopt;
  };
  auto payload = short_subject_payload();

  submission.network_prohibited = true;
  EXPECT_EQ(submit_feedback_report(payload, submission).message(), kFeedbackAirGapRefusal);
  submission.network_prohibited = false;
  AirGapStatus cut;
  cut.is_network_cut_enforced = true;
  submission.status = cut;
  EXPECT_EQ(submit_feedback_report(payload, submission).message(), kFeedbackAirGapRefusal);
  // The fail-closed status must refuse just like an enforced cut.
  submission.status = fail_closed_air_gap_status(0);
  EXPECT_EQ(submit_feedback_report(payload, submission).message(), kFeedbackAirGapRefusal);
  // A default status blocks nothing, so the one-letter subject is now what stops the report.
  submission.status = AirGapStatus{};
  EXPECT_EQ(submit_feedback_report(payload, submission).message(),
            "Feedback subject must be at least 3 characters long.");
  payload.subject = "Valid subject";
  submission.endpoint.clear();
  EXPECT_EQ(submit_feedback_report(payload, submission).message(), kFeedbackNotConfigured);
  EXPECT_EQ(receiver.hits(), 0);

  submission.endpoint = receiver.url();
  // From here on reading the environment is allowed, so the look-up that fails the test is
  // replaced. The log folder still does not exist, and the report has to go out all the same.
  submission.facts.env = [](std::string_view) { return std::optional<std::string>(); };
  auto sent = submit_feedback_report(payload, submission);
  ASSERT_TRUE(sent) << sent.message();
  EXPECT_EQ(dump_json(*sent), R"({"success":true,"message":")" +
                                  std::string(kFeedbackSubmitted) + R"("})");
  // One hit in all: the refusals above sent nothing, and the accepted report went out once.
  EXPECT_EQ(receiver.hits(), 1);
}

// The leading space survives, so the value is not trimmed. A value that is not valid UTF-8 counts
// as unset and gives the built-in endpoint.
TEST(FeedbackEndpoint, EnvironmentVariableVerbatimElseBuiltIn) {
  EXPECT_EQ(feedback_endpoint([](std::string_view name) -> std::optional<std::string> {
              if (name == "KESTRY_FEEDBACK_ENDPOINT") return " http://127.0.0.1:9/x";
              return std::nullopt;
            }),
            " http://127.0.0.1:9/x");
  // The default build names no endpoint.
  EXPECT_EQ(feedback_endpoint([](std::string_view) { return std::optional<std::string>(); }), "");
  EXPECT_EQ(feedback_endpoint([](std::string_view) -> std::optional<std::string> {
              return "\xFF";
            }),
            "");
}

}  // namespace
}  // namespace kestry::net
