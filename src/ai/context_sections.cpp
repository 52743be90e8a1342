/*
 * Keeps each context section paired with its report and works out how many tokens the context may
 * take. Texts and reports grow together in add, so the same index in both lists means the same
 * section.
 */
#include "ai/context_sections.h"

#include <algorithm>

#include "ai/assistant_text.h"

namespace kestry::ai {

std::uint64_t ContextSections::add(std::string text, std::string_view label,
                                   std::vector<std::string> details, std::uint64_t item_count) {
  ContextSectionReport report;
  report.label = std::string(label);
  report.details = std::move(details);
  report.item_count = item_count;
  // Both counts must be taken before the text is moved away below.
  report.char_count = text.size();
  report.token_count = estimate_tokens(text);
  texts.push_back(std::move(text));
  reports.push_back(std::move(report));
  return reports.back().token_count;
}

bool is_mentioned(const std::vector<std::string>& mentions,
                  const std::vector<std::string_view>& candidates) {
  return std::any_of(mentions.begin(), mentions.end(), [&](const std::string& m) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](std::string_view c) { return equals_ignoring_ascii_case(m, c); });
  });
}

std::uint64_t context_budget(std::uint64_t context_window) {
  constexpr std::uint64_t kReserved = 896;
  constexpr std::uint64_t kMaxContext = 3200;
  // Comparing first keeps the unsigned subtraction from wrapping. A window of 896 gives 0, 2048
  // gives 1152, and 4096 or more gives 3200.
  return context_window <= kReserved ? 0 : std::min(context_window - kReserved, kMaxContext);
}

}  // namespace kestry::ai
