// One feedback request, the log file and environment behind it, and the report body it must
// give, written out by hand from the report's fields. Shared by the report test and the test
// through the headless host, which must post the same bytes.
#pragma once

#include <string>

#include "common/sha256.h"

namespace kestry::test {

inline constexpr const char* kGoldenPayload =
    R"({"feedbackType":"bug","subject":"  Crash on save ","message":" It broke.\n",)"
    R"("email":"a@b.example","includeDiagnostics":true,"severity":"HIGH","componentArea":"Editor",)"
    R"("clientMetadata":{"theme":"dark","devicePixelRatio":2,"locale":"en-NZ","extra":1}})";
inline constexpr const char* kGoldenLogFile =
    "opened /home/ann/notes as ann\r\nsqlite error: busy\n";
inline constexpr const char* kGoldenHome = "/home/ann";
inline constexpr const char* kGoldenUser = "ann";
inline constexpr const char* kGoldenId = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline constexpr const char* kGoldenTime = "2026-03-01T10:20:30.500+00:00";

inline std::string golden_report_body(const std::string& version = "0.3.8") {
  return R"({"classification":{"component_area":"editor","severity":"high","user_selected_category":"bug"},)"
         R"("content":{"description":"It broke.","title":"Crash on save"},)"
         R"("diagnostics":{"error_fingerprint":")" + sha256_hex("sqlite error: busy") +
         R"(","recent_logs":["opened <USER_HOME>/notes as <USER>","sqlite error: busy"]},)"
         R"("diagnostics_legacy":{"appVersion":")" + version + R"(","clientMetadata":{"devicePixelRatio":2.0,)"
         R"("locale":"en-NZ","screenResolution":null,"theme":"dark","windowSize":null},)"
         R"J("os":"linux (x86_64)","sanitizedLogs":"opened <USER_HOME>/notes as <USER>\nsqlite error: busy",)J"
         R"("targetFamily":"unix"},"email":"a@b.example",)"
         R"("environment":{"app_version":")" + version + R"(","arch":"x86_64","os":"linux","os_version":"linux",)"
         R"("webview_version":"en-NZ"},"feedback_id":")" + std::string(kGoldenId) + R"(",)"
         R"("hasDiagnostics":true,"message":"It broke.","subject":"Crash on save",)"
         R"("timestamp":")" + kGoldenTime + R"(","timestamp_utc":")" + kGoldenTime + R"(",)"
         R"("type":"bug","user":{"email_opt_in":"a@b.example","tester_id":"a@b.example"}})";
}

}  // namespace kestry::test
