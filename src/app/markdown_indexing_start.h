// Starts the once-per-start Markdown indexing pass when the front end is ready: for the
// configured workspace folder, whether or not it is still an initialised workspace (the pass
// finds that out itself and then does nothing).
//
// Thread-safety: callable from any thread; the pass runs on the blocking pool, which nobody
// waits for but the runtime's own end.
#pragma once

#include "app/app_handle.h"

namespace kestry::app {

void start_markdown_indexing(AppHandle& app);

}  // namespace kestry::app
