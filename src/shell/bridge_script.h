// The script injected at document start into the main frame: it defines
// `window.__kestryBridge` with `invoke(name, args)`, `window(op, args)`, `listen(name, handler)`
// (answers a function that unsubscribes), `dispatch(name, payloadJson)` (called by the shell)
// and `ready()`. Each call carries the per-process `token`, which only this script knows, so
// a frame the script was not injected into cannot speak for the page.
#pragma once

#include <string>
#include <string_view>

namespace kestry::shell {

std::string bridge_script(std::string_view token);

}  // namespace kestry::shell
