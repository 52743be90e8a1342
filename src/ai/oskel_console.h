// Oskel's console output before a reply streams: the session banner (model, device, scope,
// prompt, every context section with its size, the token budget and the hardware calibration)
// and the notice for a reply that ends in a tool block. The prompt and the tool parameters
// appear only when the console shows content.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/ai_console.h"
#include "ai/context_inspector.h"
#include "ai/generation_job.h"

namespace kestry::ai {

struct OskelBannerFacts {
  std::string timestamp;                    // local "%Y-%m-%d %H:%M:%S"
  std::optional<std::uint64_t> model_size;  // absent when unreadable
  std::uint64_t reused_tokens = 0;
};

std::string oskel_banner(const GenerationJob& job, const ContextInspectorReport& report,
                         const OskelBannerFacts& facts, const AiConsole& console);

// "1.00 KB (1024 bytes)" and the like, in units of 1,024.
std::string model_size_text(const std::optional<std::uint64_t>& bytes);

// The notice for the first fenced JSON block whose object names a string "tool"; nothing for
// any other reply.
std::optional<std::string> tool_block_notice(std::string_view reply, const AiConsole& console);

}  // namespace kestry::ai
