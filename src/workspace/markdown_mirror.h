// Markdown mirroring: beside its database row, each page can be kept as a readable Markdown
// file root/<id>.md. The row stays the source of truth; the file is written after it.
//
// Mirroring is on for a workspace when no vault is set up for it (locked or not) and its mode
// (mirroring_mode.h) is anything but "none". A mirror file is replaced whole through a hidden
// temporary sibling ending in ".tmp" (common/atomic_file.h), so a reader outside the program (an
// editor, a file-syncing service) never sees half a file. It is not flushed to the disk: the
// database holds the content, and the next save writes the file again.
//
// Thread-safety: callable from any thread; page writers call it under `workspace_write_lock`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestry::workspace {

bool is_mirroring_on(const std::string& root);

// Writes `text` to root/<id>.md (through the path guard; a refused path writes nothing),
// creating missing parent folders. Answers the file's modification time in Unix milliseconds
// when the write succeeded and the time can be read and lies after 1970; nothing otherwise.
std::optional<int64_t> write_mirror_file(const std::string& root, const std::string& id,
                                         std::string_view text);

}  // namespace kestry::workspace
