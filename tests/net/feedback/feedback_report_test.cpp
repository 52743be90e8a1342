/*
 * Checks how a feedback report is put together and what form a new id takes. The report tests
 * share one path: JSON text is read into a payload, validate_feedback judges it, and
 * assemble_feedback_report joins the payload, the validated fields and a set of facts into one
 * JSON report. The facts supply the version, system, log folder and environment lookup as plain
 * values, so the expected text can be fixed in advance. The tests then vary the consent to
 * diagnostics and what the log folder holds.
 */
#include "net/feedback/feedback_report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/sha256.h"
#include "net/feedback/recent_logs.h"
#include "support/feedback_golden.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::net {
namespace {

FeedbackReportFacts facts_for_test(const std::filesystem::path& log_dir) {
  FeedbackReportFacts facts;
  facts.feedback_id = test::kGoldenId;
  facts.timestamp = test::kGoldenTime;
  facts.app_version = "0.3.8";
  facts.os = "linux";
  facts.arch = "x86_64";
  facts.target_family = "unix";
  facts.log_dir = log_dir;
  // Answers just two names and nullopt for the rest, so the real home folder and user name of the
  // machine cannot reach the report.
  facts.env = [](std::string_view name) -> std::optional<std::string> {
    if (name == "HOME") return test::kGoldenHome;
    if (name == "USER") return test::kGoldenUser;
    return std::nullopt;
  };
  return facts;
}

FeedbackPayload payload_for_test(const char* json) {
  auto payload = read_feedback_payload(Json::parse(json));
  EXPECT_TRUE(payload) << payload.message();
  return *payload;
}

TEST(FeedbackReport, GoldenBodyWithDiagnostics) {
  test::TempDir dir("kestry-logs");
  test::write_file_text(dir.path() / "app.log", test::kGoldenLogFile);
  const auto payload = payload_for_test(test::kGoldenPayload);
  auto validated = validate_feedback(payload);
  ASSERT_TRUE(validated);
  // Comparing the dumped text makes key order and number format part of the check, not just the
  // values.
  EXPECT_EQ(assemble_feedback_report(payload, *validated, facts_for_test(dir.path())).dump(),
            test::golden_report_body());
}

TEST(FeedbackReport, WithoutDiagnosticsTheLogFolderIsNotRead) {
  test::TempDir dir("kestry-logs");
  // Two tripwires: the folder does not exist, and the environment lookup below records a failure
  // if it is called.
  auto facts = facts_for_test(dir.path() / "absent");
  facts.env = [](std::string_view) -> std::optional<std::string> {
    ADD_FAILURE() << "the environment was asked";
    return std::nullopt;
  };
  const auto payload = payload_for_test(
      R"({"feedbackType":"idea","subject":"abc","message":"","includeDiagnostics":false})");
  auto validated = validate_feedback(payload);
  ASSERT_TRUE(validated);
  const auto report = assemble_feedback_report(payload, *validated, facts);
  EXPECT_EQ(report["diagnostics"]["recent_logs"], nlohmann::json::array());
  // Without consent the fingerprint still exists, but it hashes version, system and a fixed word
  // instead of a log line.
  EXPECT_EQ(report["diagnostics"]["error_fingerprint"], sha256_hex("0.3.8:linux:user_opt_out"));
  EXPECT_EQ(report["diagnostics_legacy"].dump(), R"({"appVersion":"0.3.8","os":"linux"})");
  EXPECT_EQ(report["classification"]["severity"], "medium");
  EXPECT_EQ(report["classification"]["component_area"], "editor");
  // This payload has no email key, which gives the default tester id; the last case below sends an
  // empty email and gets an empty id, so absent and empty must stay distinct.
  EXPECT_EQ(report["user"]["tester_id"], "beta_tester");
  EXPECT_EQ(report["user"]["email_opt_in"], "");
  EXPECT_EQ(report["email"], "");
  EXPECT_EQ(report["environment"]["webview_version"], "default");
  // "idea" is not a known type, so the report carries the normalised one.
  EXPECT_EQ(report["type"], "general");

  const auto empty_email = payload_for_test(
      R"({"feedbackType":"bug","subject":"abc","message":"","includeDiagnostics":false,"email":""})");
  EXPECT_EQ(assemble_feedback_report(empty_email, *validate_feedback(empty_email), facts)["user"]
                                    ["tester_id"],
            "");
}

TEST(FeedbackReport, DiagnosticsWithoutALogFile) {
  test::TempDir dir("kestry-logs");
  const auto payload = payload_for_test(
      R"({"feedbackType":"bug","subject":"abc","message":"","includeDiagnostics":true})");
  const auto report =
      assemble_feedback_report(payload, *validate_feedback(payload), facts_for_test(dir.path()));
  EXPECT_EQ(report["diagnostics_legacy"]["sanitizedLogs"], kNoLogsText);
  // The fallback text is reported as if it were the single log line, so the array has one element,
  // unlike the empty array sent without consent.
  EXPECT_EQ(report["diagnostics"]["recent_logs"], nlohmann::json::array({kNoLogsText}));
  EXPECT_EQ(report["diagnostics"]["error_fingerprint"], sha256_hex("0.3.8:linux:nominal"));
  EXPECT_EQ(report["diagnostics_legacy"]["clientMetadata"], nullptr);
}

TEST(NewUuidV4, VersionVariantAndForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const auto id = new_uuid_v4();
    // 32 hex digits and 4 dashes make 36 characters.
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t at = 0; at < id.size(); ++at) {
      const bool dash = at == 8 || at == 13 || at == 18 || at == 23;
      EXPECT_EQ(id[at] == '-', dash) << id;
      if (!dash) EXPECT_NE(std::string("0123456789abcdef").find(id[at]), std::string::npos) << id;
    }
    EXPECT_EQ(id[14], '4') << id;
    // The variant's top two bits are 1 and 0, which leaves 8, 9, a or b for this digit.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace kestry::net
