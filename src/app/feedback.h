// `submit_feedback` in the application: the configuration snapshot, the held network verdict,
// the process environment and the log folder handed to the feedback service, which runs on the
// blocking pool so the exchange never holds an io thread.
//
// Thread-safety: any thread.
#pragma once

#include <asio/awaitable.hpp>

#include "app/app_handle.h"
#include "common/json.h"
#include "common/result.h"
#include "net/feedback/feedback_payload.h"

namespace kestry::app {

asio::awaitable<Result<Json>> submit_feedback(AppHandle& app, net::FeedbackPayload payload);

}  // namespace kestry::app
