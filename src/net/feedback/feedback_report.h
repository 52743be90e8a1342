// The JSON body of a feedback report: every fact in nested objects and again in flat keys,
// each object's keys in byte order, written compact.
//
// Thread-safety: reads the log folder when diagnostics are included; otherwise pure.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/app_data_dir.h"
#include "net/feedback/feedback_payload.h"
#include "net/feedback/feedback_validation.h"

namespace kestry::net {

// What the report says about this build, this machine and this moment.
struct FeedbackReportFacts {
  std::string feedback_id;
  std::string timestamp;  // RFC 3339, "+00:00"
  std::string app_version;
  std::string os;             // "linux"
  std::string arch;           // "x86_64"
  std::string target_family;  // "unix"
  std::optional<std::filesystem::path> log_dir;
  config::EnvLookup env;  // for the redaction of the logs
};

// The facts of the running program: its version, operating system and architecture.
FeedbackReportFacts running_program_facts();

// The log folder is read (and the environment asked) only when the payload includes
// diagnostics.
nlohmann::json assemble_feedback_report(const FeedbackPayload& payload,
                                        const ValidatedFeedback& validated,
                                        const FeedbackReportFacts& facts);

// 16 random bytes as an RFC 4122 version-4 identifier, lower-case, 8-4-4-4-12.
std::string new_uuid_v4();

}  // namespace kestry::net
