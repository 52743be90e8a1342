/*
 * Builds the JSON body of a feedback report from the payload, its validated texts and the facts of
 * the running program. The caller starts from running_program_facts, adds the identifier, time,
 * log folder and environment, then calls assemble_feedback_report. The user's choice on
 * diagnostics decides whether the logs are read at all; both branches still fill the same
 * diagnostics keys. new_uuid_v4 supplies identifiers independently of the rest.
 */
#include "net/feedback/feedback_report.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "common/random.h"
#include "common/sha256.h"
#include "common/unicode.h"
#include "kestry_version.h"
#include "net/feedback/log_lines.h"
#include "net/feedback/recent_logs.h"

namespace kestry::net {
namespace {

using nlohmann::json;

// An absent text becomes an explicit null, so the key stays in the object.
json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// Absent metadata gives null as a whole; present metadata gives an object with all five keys, null
// where a value is missing.
json metadata_json(const std::optional<FeedbackClientMetadata>& metadata) {
  if (!metadata) return nullptr;
  json out = json::object();
  out["devicePixelRatio"] =
      metadata->device_pixel_ratio ? json(*metadata->device_pixel_ratio) : json(nullptr);
  out["locale"] = optional_text(metadata->locale);
  out["screenResolution"] = optional_text(metadata->screen_resolution);
  out["theme"] = optional_text(metadata->theme);
  out["windowSize"] = optional_text(metadata->window_size);
  return out;
}

}  // namespace

// The architecture is fixed when the program is compiled. The identifier, timestamp, log folder
// and environment are left unset for the caller to fill.
FeedbackReportFacts running_program_facts() {
#if defined(__x86_64__)
  constexpr const char* kArch = "x86_64";
#elif defined(__aarch64__)
  constexpr const char* kArch = "aarch64";
#else
  constexpr const char* kArch = "unknown";
#endif
  FeedbackReportFacts facts;
  facts.app_version = kVersion;
  facts.os = "linux";
  facts.arch = kArch;
  facts.target_family = "unix";
  return facts;
}

json assemble_feedback_report(const FeedbackPayload& payload, const ValidatedFeedback& validated,
                              const FeedbackReportFacts& facts) {
  // The validated views point into the payload; these are the trimmed texts, copied so that the
  // JSON owns its strings.
  const std::string subject(validated.subject);
  const std::string message(validated.message);
  const std::string email = payload.email.value_or("");

  json diagnostics = json::object();
  json legacy = json::object();
  legacy["appVersion"] = facts.app_version;
  if (payload.include_diagnostics) {
    const std::string logs = collect_recent_logs(facts.log_dir, facts.env);
    // The logs are already redacted here, so the fingerprint is taken from the same text that is
    // sent, not from the raw file.
    diagnostics["error_fingerprint"] = error_fingerprint(logs, facts.app_version, facts.os);
    json lines = json::array();
    for (auto line : split_log_lines(logs)) lines.push_back(std::string(line));
    diagnostics["recent_logs"] = std::move(lines);
    legacy["clientMetadata"] = metadata_json(payload.client_metadata);
    legacy["os"] = facts.os + " (" + facts.arch + ")";
    legacy["sanitizedLogs"] = logs;
    legacy["targetFamily"] = facts.target_family;
  } else {
    // With diagnostics declined, the hash covers only version and system, such as
    // "1.2.0:linux:user_opt_out", so it is the same for each such report from one version and
    // system. The legacy object then also leaves out the architecture, metadata and logs.
    diagnostics["error_fingerprint"] =
        sha256_hex(facts.app_version + ":" + facts.os + ":user_opt_out");
    diagnostics["recent_logs"] = json::array();
    legacy["os"] = facts.os;
  }

  json environment = json::object();
  environment["app_version"] = facts.app_version;
  environment["arch"] = facts.arch;
  environment["os"] = facts.os;
  environment["os_version"] = facts.os;
  // No web-view version reaches the native side; the locale is the nearest fact the dialog
  // sends about the web view.
  environment["webview_version"] = payload.client_metadata && payload.client_metadata->locale
                                       ? *payload.client_metadata->locale
                                       : std::string("default");

  json report = json::object();
  // A braced list made up of pairs that start with a string becomes a JSON object, not an array.
  report["classification"] = {
      {"component_area", to_lower_full(payload.component_area.value_or("editor"))},
      {"severity", to_lower_full(payload.severity.value_or("medium"))},
      {"user_selected_category", validated.feedback_type}};
  report["content"] = {{"description", message}, {"title", subject}};
  report["diagnostics"] = std::move(diagnostics);
  report["diagnostics_legacy"] = std::move(legacy);
  report["email"] = email;
  report["environment"] = std::move(environment);
  report["feedback_id"] = facts.feedback_id;
  report["hasDiagnostics"] = payload.include_diagnostics;
  report["message"] = message;
  report["subject"] = subject;
  report["timestamp"] = facts.timestamp;
  report["timestamp_utc"] = facts.timestamp;
  report["type"] = validated.feedback_type;
  // The fallback name applies only to an absent email: one sent as "" gives an empty tester_id.
  report["user"] = {{"email_opt_in", email},
                    {"tester_id", payload.email ? *payload.email : std::string("beta_tester")}};
  return report;
}

std::string new_uuid_v4() {
  std::array<uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t word = random_u32();
    std::memcpy(bytes.data() + i, &word, 4);
  }
  // The high four bits of byte 6 hold the version and the top two of byte 8 the variant: 0xAB
  // becomes 0x4B, and 0xFF becomes 0xBF. The other 122 bits stay random.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10; at two digits a byte this gives 8-4-4-4-12, 36
    // characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace kestry::net
