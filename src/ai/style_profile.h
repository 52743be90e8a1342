// The profile of the user's writing style that the engine initialisation records: one line
// built from the headings, bullets, words and sentence ends of the first 25 pages by title.
//
// Thread-safety: `style_profile_of` is pure; `derive_style_profile` opens its own connection.
#pragma once

#include <string>
#include <vector>

#include "db/scope_rows.h"

namespace kestry::ai {

inline constexpr const char* kDefaultStyleProfile =
    "Balanced analytical prose, clear markdown hierarchy, concise active-voice phrasing.";

// "User style profile (<n> pages sampled): <cadence> (~<average> words/sentence) with
// <structure>." over the first 25 `pages`; the default profile when there are none.
std::string style_profile_of(const std::vector<db::ScopeNode>& pages);

// The profile of every page of the workspace, ordered by title; the default profile when the
// workspace cannot be read or has no pages.
std::string derive_style_profile(const std::string& workspace);

}  // namespace kestry::ai
