/*
 * Maps the dialog's camelCase JSON keys onto the two payload structs. Each struct owns one table
 * of required and optional keys, and the payload's table takes in the client metadata as a nested
 * optional record.
 */
#include "net/feedback/feedback_payload.h"

namespace kestry::net {

const json::RecordReader<FeedbackClientMetadata>& FeedbackClientMetadata::json_reader() {
  using M = FeedbackClientMetadata;
  // Built on the first call and shared afterwards; C++ makes this initialisation thread-safe, and
  // the returned reference stays valid for the life of the program.
  static const auto reader = json::RecordReader<M>("FeedbackClientMetadata")
                                 .optional("screenResolution", &M::screen_resolution)
                                 .optional("windowSize", &M::window_size)
                                 .optional("devicePixelRatio", &M::device_pixel_ratio)
                                 .optional("locale", &M::locale)
                                 .optional("theme", &M::theme);
  return reader;
}

const json::RecordReader<FeedbackPayload>& FeedbackPayload::json_reader() {
  using P = FeedbackPayload;
  // Only these four keys are required: feedbackType, subject, message and includeDiagnostics.
  // Length limits and known types are not checked here but later, in validate_feedback.
  static const auto reader = json::RecordReader<P>("FeedbackPayload")
                                 .required("feedbackType", &P::feedback_type)
                                 .required("subject", &P::subject)
                                 .required("message", &P::message)
                                 .optional("email", &P::email)
                                 .required("includeDiagnostics", &P::include_diagnostics)
                                 .optional("severity", &P::severity)
                                 .optional("componentArea", &P::component_area)
                                 .optional("clientMetadata", &P::client_metadata);
  return reader;
}

Result<FeedbackPayload> read_feedback_payload(const Json& value) {
  return FeedbackPayload::json_reader().read(value);
}

}  // namespace kestry::net
