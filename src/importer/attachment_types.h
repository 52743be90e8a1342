// Which files an import takes as attachments, and the content type each is stored with.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace kestry::importer {

// The part of the last component after its last "."; empty when there is none (a name whose
// only "." leads, such as ".notes", has none).
std::string_view extension_of(std::string_view path);

// png jpg jpeg gif svg webp bmp ico tiff tif avif pdf mp3 mp4 wav m4a, in any case.
bool is_attachment_extension(std::string_view extension);
bool is_attachment_path(std::string_view path);

// By the name's extension; "application/octet-stream" for anything not listed ("m4a" too).
std::string attachment_mime_type(std::string_view name);

}  // namespace kestry::importer
