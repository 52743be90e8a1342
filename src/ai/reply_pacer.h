// Delivery of a composed reply: split after every space, one "ai:token" per piece with a
// per-piece delay, so that it reads like a model streaming tokens; the abort, the hard time-out
// and the piece limit are checked before every piece, and the abort also within a delay, in
// slices of 4 ms. Every run ends with exactly one closing "ai:token" and one "ai-stream-done",
// and with its closing console lines.
//
// Time comes from an injected clock and sleeper, so tests run in virtual time.
//
// Thread-safety: runs on the job's thread and blocks only it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "ai/ai_console.h"
#include "ai/generation_job.h"
#include "ai/reply_events.h"

namespace kestry::ai {

using PacerInstant = std::chrono::steady_clock::time_point;

struct PacerClock {
  std::function<PacerInstant()> now;
  // Called with at most the 4 ms slice.
  std::function<void(std::chrono::milliseconds)> sleep;
};

// The steady clock and `std::this_thread::sleep_for`.
PacerClock real_pacer_clock();

inline constexpr std::chrono::milliseconds kSleepSlice{4};

struct PromptSize {
  std::uint64_t tokens = 0;
  std::uint64_t bytes = 0;
};

struct PacingEnvironment {
  const EventSink& emit;
  AiConsole& console;
  const PacerClock& clock;
};

// Each piece runs up to and including one U+0020; the text after the last space is the last
// piece when not empty.
std::vector<std::string_view> split_reply_pieces(std::string_view reply);

// Oskel: tokenDelayOskelMs on the CPU, a third of it on the GPU but never below 6 (else 5);
// Toval: 24 ms on the CPU, 20 on the GPU.
std::chrono::milliseconds piece_delay(const GenerationJob& job);

// Toval's pause before the first piece: 240 ms, plus 30 ms per step of the regeneration count
// modulo 4. None for Oskel.
std::chrono::milliseconds formulation_wait(const GenerationJob& job);

// `start` is the run's start; `prompt` is printed in Oskel's closing block only.
void pace_reply(const PacingEnvironment& env, const GenerationJob& job, std::string_view reply,
                PacerInstant start, PromptSize prompt);

}  // namespace kestry::ai
