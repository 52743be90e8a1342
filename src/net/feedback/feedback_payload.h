// The feedback dialog's request as `submit_feedback` receives it, read by the strict record
// rules (keys outside the record ignored, the array form accepted). Reading changes no value:
// white space and case stay as sent.
//
// Thread-safety: plain values.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::net {

struct FeedbackClientMetadata {
  std::optional<std::string> screen_resolution;
  std::optional<std::string> window_size;
  std::optional<double> device_pixel_ratio;
  std::optional<std::string> locale;
  std::optional<std::string> theme;

  static const json::RecordReader<FeedbackClientMetadata>& json_reader();
};

struct FeedbackPayload {
  std::string feedback_type;
  std::string subject;
  std::string message;
  std::optional<std::string> email;
  bool include_diagnostics = false;
  std::optional<std::string> severity;
  std::optional<std::string> component_area;
  std::optional<FeedbackClientMetadata> client_metadata;

  static const json::RecordReader<FeedbackPayload>& json_reader();
};

Result<FeedbackPayload> read_feedback_payload(const Json& value);

}  // namespace kestry::net
