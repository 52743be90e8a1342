// One section of Oskel's context and its line in the context inspector, and the list sections
// both the scoped prompt and the inspector report are made of: a header, one line per item up
// to a limit, and one detail per item; nothing at all for an empty list.
//
// Thread-safety: plain values; the lists belong to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestry::ai {

struct ContextSectionReport {
  std::string label;
  std::vector<std::string> details;
  std::uint64_t item_count = 0;
  std::uint64_t char_count = 0;   // bytes of the section text
  std::uint64_t token_count = 0;  // estimate_tokens of the section text
};

// The sections of one context in order, with their reports.
struct ContextSections {
  std::vector<std::string> texts;
  std::vector<ContextSectionReport> reports;

  // Appends the text and its report (counts measured on the text); returns its token count.
  std::uint64_t add(std::string text, std::string_view label, std::vector<std::string> details,
                    std::uint64_t item_count);
};

// Lines of a list section, collected one item at a time.
struct ListSection {
  std::string text;
  std::vector<std::string> details;
  std::uint64_t items = 0;

  explicit ListSection(std::string_view header) : text(header) {}
  void item(std::string line, std::string detail) {
    text += line;
    details.push_back(std::move(detail));
    ++items;
  }
  // Adds the section when it holds an item; its token count, else 0.
  std::uint64_t emit_to(ContextSections& sections, std::string_view label) {
    if (items == 0) return 0;
    return sections.add(std::move(text), label, std::move(details), items);
  }
};

// `mentions` holds a text equal to one of `candidates`, ASCII letters without case.
bool is_mentioned(const std::vector<std::string>& mentions,
                  const std::vector<std::string_view>& candidates);

// min(max(window - 896, 0), 3200) tokens.
std::uint64_t context_budget(std::uint64_t context_window);

}  // namespace kestry::ai
