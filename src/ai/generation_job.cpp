/*
 * Keeps the abort as a counter that each job compares with its own starting value.
 */
#include "ai/generation_job.h"

#include <atomic>

namespace kestry::ai {
namespace {

std::atomic<std::uint64_t> abort_epoch{0};

}  // namespace

std::uint64_t generation_abort_epoch() { return abort_epoch.load(); }

void raise_generation_abort() { abort_epoch.fetch_add(1); }

// A job made at 3 is aborted once the counter reads 4, and later aborts keep it so.
bool generation_aborted(const GenerationJob& job) { return abort_epoch.load() != job.abort_epoch; }

}  // namespace kestry::ai
