/*
 * Formats the console text for the progress and the end of a generation run and returns it as
 * strings, leaving the printing to the caller. stream_end_report chooses by job.is_oskel between a
 * framed block with figures and a single line, and then by how the run ended. Elapsed time is
 * converted by two helpers, to whole milliseconds and to fractional seconds, and rates are guarded
 * against division by zero.
 */
#include "ai/stream_console.h"

#include <fmt/format.h>

#include "ai/generation_texts.h"

namespace kestry::ai {
namespace {

namespace texts = generation_texts;
using fmt::runtime;

const std::string kRule(80, '=');

// Cuts off the fraction, so 1234.9 ms becomes 1234, while `seconds` keeps it as 1.2349.
std::uint64_t whole_ms(std::chrono::nanoseconds d) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

double seconds(std::chrono::nanoseconds d) { return std::chrono::duration<double>(d).count(); }

// The rule is appended straight after the title and again after the body, so both must end in
// their own line break for the rules to stand on separate lines.
std::string framed(std::string_view title, const std::string& body) {
  return "\n" + kRule + "\n" + std::string(title) + kRule + "\n" + body + kRule + "\n\n";
}

std::string oskel_report(const GenerationJob& job, StreamEnd end, const StreamFigures& f,
                         PromptSize prompt) {
  const std::uint64_t ms = whole_ms(f.elapsed);
  const double s = seconds(f.elapsed);
  switch (end) {
    case StreamEnd::Done: {
      // runtime() turns off fmt's compile-time check of the format string. The placeholders in the
      // texts must therefore fit the arguments passed here; a mismatch throws only when the line
      // is formatted.
      std::string body = fmt::format(runtime(texts::kOutput), f.pieces, f.bytes);
      body += fmt::format(runtime(texts::kPromptInput), prompt.tokens, prompt.bytes);
      // Adds pieces to prompt tokens, so each emitted piece is counted as one token.
      body += fmt::format(runtime(texts::kSession), f.pieces + prompt.tokens);
      body += fmt::format(runtime(texts::kTtftTotal), f.ttft_ms);
      body += fmt::format(runtime(texts::kTotalTime), s, ms);
      // 120 pieces in 4 seconds give 30 per second here and 4000 / 120, about 33.3 ms per piece,
      // below. A run with no elapsed time or no pieces shows 0.0 for the figure that would divide
      // by it.
      body += fmt::format(runtime(texts::kThroughput), s > 0 ? f.pieces / s : 0.0);
      body += fmt::format(runtime(texts::kLatency),
                          f.pieces > 0 ? static_cast<double>(ms) / f.pieces : 0.0);
      body += texts::kSuccess;
      return framed(texts::kCompletedTitle, body);
    }
    case StreamEnd::Cancelled: {
      std::string body = fmt::format(runtime(texts::kCancelledTokens), f.pieces);
      body += fmt::format(runtime(texts::kCancelledTime), s, ms);
      body += texts::kCancelledStatus;
      return framed(texts::kCancelledTitle, body);
    }
    case StreamEnd::Timeout: {
      const auto limit = std::chrono::duration_cast<std::chrono::seconds>(job.hard_timeout).count();
      std::string body = fmt::format(runtime(texts::kTimeoutTokens), f.pieces);
      body += fmt::format(runtime(texts::kTimeoutTime), s, ms);
      body += texts::kTimeoutStatus;
      return framed(fmt::format(runtime(texts::kTimeoutTitle), limit), body);
    }
  }
  // Reached only for a value outside the three enumerators. The switch has no default, which lets
  // compilers warn when an enumerator is added without a case.
  return {};
}

}  // namespace

std::string stream_end_report(const GenerationJob& job, StreamEnd end, const StreamFigures& figures,
                              PromptSize prompt) {
  if (job.is_oskel) return oskel_report(job, end, figures, prompt);
  switch (end) {
    case StreamEnd::Done:
      return fmt::format(runtime(texts::kTovalFinished), whole_ms(figures.elapsed));
    case StreamEnd::Cancelled:
      return std::string(texts::kTovalAborted);
    case StreamEnd::Timeout:
      return fmt::format(
          runtime(texts::kTovalTimeout),
          std::chrono::duration_cast<std::chrono::seconds>(job.hard_timeout).count());
  }
  return {};
}

std::string oskel_ttft_line(std::uint64_t ttft_ms) {
  return fmt::format(runtime(texts::kTtft), ttft_ms);
}

std::string oskel_progress_line(std::uint64_t count, std::chrono::nanoseconds elapsed) {
  const double s = seconds(elapsed);
  return fmt::format(runtime(texts::kProgress), count, s, s > 0 ? count / s : 0.0);
}

}  // namespace kestry::ai
