// The text of a note file: UTF-8 with its byte-order mark removed (a mark would hide the front
// matter), UTF-16 when a UTF-16 mark opens it, and ill-formed bytes as U+FFFD.
//
// Thread-safety: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace kestry::importer {

std::string note_text(std::string_view bytes);

}  // namespace kestry::importer
