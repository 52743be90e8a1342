// Feedback through the headless host: the endpoint from KESTRY_FEEDBACK_ENDPOINT, the log file
// beside the data folder, and the bytes that reach the receiver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "kestry_version.h"
#include "support/feedback_golden.h"
#include "support/file_text.h"
#include "support/invoke_host.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

// The identifier and the time are the host's own; the rest must be the golden body's bytes.
std::string with_golden_id_and_time(std::string body) {
  auto report = nlohmann::json::parse(body);
  report["feedback_id"] = test::kGoldenId;
  report["timestamp"] = test::kGoldenTime;
  report["timestamp_utc"] = test::kGoldenTime;
  return report.dump();
}

TEST(FeedbackHost, PostsTheReportToTheConfiguredEndpoint) {
  test::LoopbackReceiver receiver([](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
  });
  test::TempDir dir("kestry-feedback-host");
  test::put_file_text(dir.path() / "data" / "com.kestry.desktop" / "logs" / "app.log",
                        test::kGoldenLogFile);
  ::setenv("KESTRY_FEEDBACK_ENDPOINT", receiver.url().c_str(), 1);
  ::setenv("HOME", test::kGoldenHome, 1);
  ::setenv("USER", test::kGoldenUser, 1);
  ::unsetenv("USERNAME");
  ::unsetenv("USERPROFILE");
  const std::string submit = std::string(R"({"cmd":"submit_feedback","args":{"payload":)") +
                             test::kGoldenPayload + "}}\n";
  // A scan first, so that the held verdict is not the fail-closed one of start-up.
  auto run = test::run_host(R"({"cmd":"refresh_network_security_status"})"
                            "\n" + submit,
                            dir.path() / "data");
  std::vector<Json> answers;  // the scan also announces its verdict
  for (const auto& line : run.lines) {
    if (line.contains("ok")) answers.push_back(line);
  }
  ASSERT_EQ(answers.size(), 2u) << run.errors;
  ASSERT_EQ(answers[1]["ok"], true) << dump_json(answers[1]);
  EXPECT_EQ(answers[1]["value"]["success"], true);
  EXPECT_EQ(receiver.hits(), 1);
  EXPECT_EQ(with_golden_id_and_time(receiver.last_body()), test::golden_report_body(kVersion));
}

}  // namespace
}  // namespace kestry
