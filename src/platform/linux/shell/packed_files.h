// The embedded front-end files, packed into the program when it is built (kestry-pack).
#pragma once

#include <span>

#include "platform/embedded_files.h"

namespace kestry::platform::linux::shell {

std::span<const EmbeddedFile> packed_files();

}  // namespace kestry::platform::linux::shell
