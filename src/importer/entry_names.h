// Names of entries inside an archive (or paths inside a source folder), read as the archive's
// own writer meant them and checked before anything is built from them.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace kestry::importer {

// A name that stays inside the source's root: no NUL, not absolute, no drive ("C:") or root
// component, and no ".." that climbs above the root. "\" separates as "/" does, since archives
// made on Windows use it.
bool is_enclosed_name(std::string_view name);

// A ZIP entry name as text: valid UTF-8 stays (names flagged UTF-8 arrive so); anything else is
// CP437, the format's own code page.
std::string zip_name_text(std::string_view raw);

}  // namespace kestry::importer
