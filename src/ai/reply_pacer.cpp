/*
 * Plays a finished reply out piece by piece, sending events to the page and progress to the
 * console. pace_reply first waits out the formulation pause, then loops over the pieces, and each
 * pass tests the end conditions before it emits. Waiting goes through wait_until, which sleeps in
 * short slices so that an abort is noticed quickly. The closing report and events go through
 * finish, except when the formulation pause itself is aborted.
 */
#include "ai/reply_pacer.h"

#include <algorithm>
#include <thread>

#include "ai/generation_texts.h"
#include "ai/stream_console.h"

namespace kestry::ai {
namespace {

using std::chrono::milliseconds;

std::string_view device_word(const GenerationJob& job) { return job.use_gpu ? "gpu" : "cpu"; }

std::uint64_t whole_ms(std::chrono::nanoseconds d) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<milliseconds>(d).count());
}

// Sleeps in slices until `until`; false when an abort came first.
bool wait_until(const PacerClock& clock, const GenerationJob& job, PacerInstant until) {
  // The deadline is tested before the abort, so a wait of zero returns true at once even for an
  // aborted job.
  for (PacerInstant now = clock.now(); now < until; now = clock.now()) {
    if (generation_aborted(job)) return false;
    // Rounding up keeps a remainder under a millisecond from becoming a sleep of zero and a busy
    // loop; a 10 ms wait sleeps 4, 4 and 2 ms.
    clock.sleep(std::min<milliseconds>(std::chrono::ceil<milliseconds>(until - now), kSleepSlice));
  }
  return true;
}

void finish(const PacingEnvironment& env, const GenerationJob& job, StreamEnd end,
            const StreamFigures& figures, PromptSize prompt) {
  const std::string report = stream_end_report(job, end, figures, prompt);
  // A normal end tells the page first; an abort or a time-out is logged first.
  if (end != StreamEnd::Done) env.console.write(report);
  emit_stream_end(env.emit, end, device_word(job), job.payload.request_id);
  if (end == StreamEnd::Done) env.console.write(report);
}

}  // namespace

PacerClock real_pacer_clock() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](milliseconds d) { std::this_thread::sleep_for(d); }};
}

// The pieces are views into `reply`, which must outlive them, and joined together they give it
// back exactly. "a  b" becomes "a ", " " and "b".
std::vector<std::string_view> split_reply_pieces(std::string_view reply) {
  std::vector<std::string_view> pieces;
  while (!reply.empty()) {
    const std::size_t space = reply.find(' ');
    const std::size_t end = space == std::string_view::npos ? reply.size() : space + 1;
    pieces.push_back(reply.substr(0, end));
    reply.remove_prefix(end);
  }
  return pieces;
}

milliseconds piece_delay(const GenerationJob& job) {
  if (!job.is_oskel) return milliseconds(job.use_gpu ? 20 : 24);
  const auto d = static_cast<milliseconds::rep>(job.hardware.token_delay_oskel_ms);
  if (!job.use_gpu) return milliseconds(d);
  // The division is in whole milliseconds: 20 gives 6, 17 gives 5, and 9 gives 3, which is raised
  // to 5.
  return milliseconds(d / 3 >= 6 ? d / 3 : 5);
}

milliseconds formulation_wait(const GenerationJob& job) {
  if (job.is_oskel) return milliseconds(0);
  const auto& count = job.payload.regeneration_count;
  // A count of 6 leaves 2 after the modulo, so the pause is 300 ms; a missing count gives the
  // plain 240.
  return milliseconds(240 + (count ? 30 * static_cast<milliseconds::rep>(*count % 4) : 0));
}

void pace_reply(const PacingEnvironment& env, const GenerationJob& job, std::string_view reply,
                PacerInstant start, PromptSize prompt) {
  const PacerClock& clock = env.clock;
  if (!job.is_oskel) {
    // An abort here ends the run before any piece was sent, so a fixed line replaces the report,
    // but the page still gets its closing events.
    if (!wait_until(clock, job, clock.now() + formulation_wait(job))) {
      env.console.write(generation_texts::kTovalFormulationAborted);
      emit_stream_end(env.emit, StreamEnd::Cancelled, device_word(job), job.payload.request_id);
      return;
    }
  }
  const auto pieces = split_reply_pieces(reply);
  const milliseconds delay = piece_delay(job);
  StreamFigures figures;
  for (std::size_t next = 0;; ++next) {
    figures.elapsed = clock.now() - start;
    // Completion is tested first, so an abort or time-out during the delay after the last piece
    // still counts as a normal end. An empty reply also ends here, on the first pass.
    if (next == pieces.size()) return finish(env, job, StreamEnd::Done, figures, prompt);
    if (generation_aborted(job)) return finish(env, job, StreamEnd::Cancelled, figures, prompt);
    if (figures.elapsed > job.hard_timeout) {
      return finish(env, job, StreamEnd::Timeout, figures, prompt);
    }
    // Reaching the piece limit is a normal end, not a time-out or a cancellation.
    if (figures.pieces >= job.max_pieces) return finish(env, job, StreamEnd::Done, figures, prompt);
    ++figures.pieces;
    figures.bytes += pieces[next].size();
    if (figures.pieces == 1) {
      // Measured from the run's start rather than from this loop, so Toval's formulation pause is
      // included.
      figures.ttft_ms = whole_ms(figures.elapsed);
      if (job.is_oskel) env.console.write(oskel_ttft_line(figures.ttft_ms));
    } else if (job.is_oskel && figures.pieces % 25 == 0) {
      env.console.write(oskel_progress_line(figures.pieces, figures.elapsed));
    }
    env.emit(kTokenEvent, piece_payload(pieces[next], device_word(job), job.payload.request_id));
    // An abort cuts the delay short; the next pass takes the cancelled end.
    (void)wait_until(clock, job, clock.now() + delay);
  }
}

}  // namespace kestry::ai
