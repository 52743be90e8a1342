/*
 * Builds the JSON payloads that report a reply's progress and sends the closing pair through the
 * caller's sink. Both closing functions send the token event before the stream-done event, and
 * each payload passes through tagged() so that the request id is attached in one place.
 */
#include "ai/reply_events.h"

namespace kestry::ai {
namespace {

Json tagged(Json payload, const std::optional<std::string>& request_id) {
  // Without an id the key is left out altogether rather than set to null.
  if (request_id) payload["requestId"] = *request_id;
  return payload;
}

}  // namespace

Json piece_payload(std::string_view piece, std::string_view device,
                   const std::optional<std::string>& request_id) {
  return tagged({{"token", std::string(piece)}, {"done", false}, {"device", std::string(device)}},
                request_id);
}

void emit_stream_end(const EventSink& emit, StreamEnd end, std::string_view device,
                     const std::optional<std::string>& request_id) {
  // The closing token event has "done": true however the run ended, with the reason added beside
  // it; the stream-done event carries only the reason, so a cancelled run has no "done" there.
  Json token = {{"done", true}};
  Json done = Json::object();
  switch (end) {
    case StreamEnd::Done:
      done["done"] = true;
      break;
    case StreamEnd::Cancelled:
      token["cancelled"] = true;
      done["cancelled"] = true;
      break;
    case StreamEnd::Timeout:
      token["timeout"] = true;
      done["timeout"] = true;
      break;
  }
  token["device"] = std::string(device);
  done["device"] = std::string(device);
  emit(kTokenEvent, tagged(std::move(token), request_id));
  emit(kStreamDoneEvent, tagged(std::move(done), request_id));
}

void emit_early_outcome(const EventSink& emit, const std::optional<std::string>& error,
                        const std::optional<std::string>& request_id) {
  // No error means the request is reported as finished normally, although it produced no pieces.
  if (!error) {
    emit(kTokenEvent, tagged({{"done", true}}, request_id));
    emit(kStreamDoneEvent, tagged({{"done", true}}, request_id));
    return;
  }
  emit(kTokenEvent, tagged({{"done", true}, {"error", *error}}, request_id));
  emit(kStreamDoneEvent, tagged({{"error", *error}}, request_id));
}

}  // namespace kestry::ai
