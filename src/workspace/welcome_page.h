// The built-in Welcome page: a short tour of the workspace, the editor, the planner, the vault
// and mirroring. A page created with the title "Welcome" (exactly, at any depth) starts with it,
// and a new workspace gets it as Welcome.md.
//
// Two forms of one document: the HTML form is stored in the page row, the Markdown form is
// written to files. Both use only what the editor itself reads and writes (headings,
// paragraphs, lists, task lists, a table, block quotes, code, rules; bold, italic, underline,
// strike, code), so opening and saving the page loses nothing.
//
// Thread-safety: constant texts.
#pragma once

#include <string_view>

namespace kestry::workspace {

inline constexpr std::string_view kWelcomeTitle = "Welcome";

std::string_view welcome_page_html();
std::string_view welcome_page_markdown();

}  // namespace kestry::workspace
