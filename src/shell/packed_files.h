// The embedded front-end files, packed into the program when it is built (kestry-pack).
#pragma once

#include <span>

#include "platform/embedded_files.h"

namespace kestry::shell {

std::span<const platform::EmbeddedFile> packed_files();

}  // namespace kestry::shell
