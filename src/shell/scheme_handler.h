// Serves the embedded files on kestry://localhost/: the file's bytes with its content type,
// the index document for the root and for every path that names no file, and the
// content-security policy header on HTML documents. Any other host is refused.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/embedded_files.h"

namespace kestry::shell {

// Registers the scheme on `context`; `files` must outlive it.
void register_app_scheme(WebKitWebContext* context, const platform::EmbeddedFiles& files);

}  // namespace kestry::shell
