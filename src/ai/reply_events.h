// The events of a reply, the front end's only view of it: "ai:token" for each piece and once
// more to close the stream, then "ai-stream-done". Every event of a job carries the request's
// "requestId" when it had one, so a page can tell an old stream from the one it asked for.
//
// Thread-safety: pure builders; the sink is whatever the caller passes (`emit()` may be called
// from any thread).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kestry::ai {

inline constexpr std::string_view kTokenEvent = "ai:token";
inline constexpr std::string_view kStreamDoneEvent = "ai-stream-done";

using EventSink = std::function<void(std::string_view event, const Json& payload)>;

enum class StreamEnd { Done, Cancelled, Timeout };

// {"token", "done": false, "device"}.
Json piece_payload(std::string_view piece, std::string_view device,
                   const std::optional<std::string>& request_id);

// The closing "ai:token" and "ai-stream-done" of a run, "device" in both.
void emit_stream_end(const EventSink& emit, StreamEnd end, std::string_view device,
                     const std::optional<std::string>& request_id);

// The closing pair of a request that never ran: {"done": true} twice without an error, else
// {"done": true, "error"} and {"error"}; no "device".
void emit_early_outcome(const EventSink& emit, const std::optional<std::string>& error,
                        const std::optional<std::string>& request_id);

}  // namespace kestry::ai
