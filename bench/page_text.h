// The generated page text the benchmarks fill workspaces with: about 2 KB of the editor's HTML
// per page, the same for a given page and edit on every run.
#pragma once

#include <iterator>
#include <random>
#include <string>

namespace kestry::bench {

inline const char* const kWords[] = {
    "project",  "meeting", "report",  "quarterly", "design",   "review",   "planning", "budget",
    "roadmap",  "release", "customer", "feedback", "research", "notes",    "ideas",    "draft",
    "summary",  "analysis", "timeline", "launch",  "metrics",  "goals",    "retro",    "backlog"};

// `lead` (a heading and whatever a benchmark needs first), then paragraphs of words with a tag
// now and then, up to about 2 KB.
inline std::string page_html(std::string lead, int page, int edit) {
  std::mt19937 random(static_cast<unsigned>(page * 7919 + edit));
  std::string html = std::move(lead);
  while (html.size() < 2000) {
    html += "<p>";
    for (int w = 0; w < 18; ++w) {
      html += kWords[random() % std::size(kWords)];
      html += ' ';
    }
    if (random() % 4 == 0) html += "#" + std::string(kWords[random() % std::size(kWords)]);
    html += "</p>";
  }
  return html;
}

}  // namespace kestry::bench
