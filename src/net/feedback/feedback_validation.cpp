#include "net/feedback/feedback_validation.h"

#include <array>
#include <cstddef>

#include "common/unicode.h"

namespace kestry::net {
namespace {

// The text is valid UTF-8 (it came out of a JSON value), so every byte that does not continue
// a sequence starts a code point.
std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::string normalised_type(const std::string& type) {
  constexpr std::array<std::string_view, 5> kKnown = {"bug", "crash", "feature", "general",
                                                      "ux_friction"};
  for (auto known : kKnown) {
    if (type == known) return type;
  }
  return "general";
}

}  // namespace

Result<ValidatedFeedback> validate_feedback(const FeedbackPayload& payload) {
  const std::string_view subject = trim_unicode_view(payload.subject);
  const std::size_t subject_length = code_points(subject);
  if (subject_length < 3) return fail("Feedback subject must be at least 3 characters long.");
  if (subject_length > 200) return fail("Subject exceeds maximum length of 200 characters.");
  const std::string_view message = trim_unicode_view(payload.message);
  if (code_points(message) > 5000) {
    return fail("Message exceeds maximum length of 5000 characters.");
  }
  return ValidatedFeedback{subject, message, normalised_type(payload.feedback_type)};
}

}  // namespace kestry::net
