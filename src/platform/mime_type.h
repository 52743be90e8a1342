// The content type of an embedded file, by the extension of its name.
#pragma once

#include <string_view>

namespace kestry::platform {

// "application/octet-stream" for an extension not in the table.
std::string_view mime_type_for_path(std::string_view path);

}  // namespace kestry::platform
