// Bear's tags written in the text: "#word" and "#parent/child", of ASCII letters, digits, "_"
// and "-", after white space or at the start; a closing "#" is dropped ("#done#" is "done"). A
// heading ("# "), "##word" and a "#" right after other text are not tags, and tags in other
// scripts stay in the text only.
//
// Thread-safety: pure functions.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kestry::importer {

// Adds the body's tags to `metadata`'s "tags" array (keeping what it held when it was an
// array, replacing it otherwise), each once, in the order they first appear; without a tag in
// the body `metadata` is left alone.
void extract_hashtags(std::string_view body, std::map<std::string, Json>& metadata);

}  // namespace kestry::importer
