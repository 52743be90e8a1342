// Oskel's reply engine: a fixed sequence of phrase tables settles on one intent and a template
// writes the reply, often ending in a tool block for the front end to act on. The engine only
// reads the workspace (search, one page, the deadline list); it never changes it.
//
// Thread-safety: stateless; runs on the generation thread that calls it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ai/generation_job.h"
#include "ai/local_time.h"

namespace kestry::ai {

// The reply for `prompt`; `now` gives the event intent its date and the deadline list its
// today. Never fails.
std::string compose_assistant_reply(const std::string& prompt,
                                    const std::optional<std::string>& workspace,
                                    const GenerationJob& job, const Now& now);

// The welcome dashboard's data as compact JSON: {"greeting", "suggested_pages",
// "suggestion_text"}, the period read from the request's words only.
std::string time_of_day_greeting(std::string_view prompt, const AiPayload& payload);

struct CannedPoem {
  std::string markdown;
  std::string html;
};
CannedPoem canned_poem(std::string_view prompt);

// "%Y-%m-%d".
std::string format_date_ymd(date::year_month_day day);

}  // namespace kestry::ai
