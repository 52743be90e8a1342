/*
 * Builds the page's half of the bridge as one JavaScript text with the token written into it. In
 * the page, calls go out as messages and come back as JSON text that settles a promise: `value`
 * resolves it, and `error` is thrown as a plain string. Events come in the other way, through
 * `dispatch`, to the handlers that `listeners` keeps by event name.
 */
#include "shell/bridge_script.h"

namespace kestry::shell {
namespace {

// The early return matters on a second run: the property is not configurable, so defining it again
// would throw. Each `listen` wraps its handler in a new entry, so one function registered twice is
// called twice and each unsubscribe removes just its own entry. `dispatch` walks a copy of the
// set, so handlers may subscribe or unsubscribe meanwhile.
constexpr std::string_view kScript = R"JS((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kestry;
  if (!channel || window.__kestryBridge) return;
  const post = channel.postMessage.bind(channel);
  const token = "@TOKEN@";
  const listeners = new Map();
  const send = async (kind, name, args) => {
    const text = await post({ token, kind, name: String(name), args: args === undefined ? {} : args });
    const reply = typeof text === "string" ? JSON.parse(text) : null;
    if (reply && reply.ok === true) return reply.value;
    throw reply && typeof reply.error === "string" ? reply.error : "No answer from the shell";
  };
  const bridge = {
    invoke: (name, args) => send("invoke", name, args),
    window: (op, args) => send("window", op, args),
    listen(name, handler) {
      if (typeof handler !== "function") throw new TypeError("listen needs a function");
      let entries = listeners.get(name);
      if (!entries) {
        entries = new Set();
        listeners.set(name, entries);
      }
      const entry = { handler };
      entries.add(entry);
      return () => { entries.delete(entry); };
    },
    dispatch(name, payloadJson) {
      const entries = listeners.get(name);
      if (!entries) return;
      let payload;
      try { payload = JSON.parse(payloadJson); } catch (e) { return; }
      for (const entry of [...entries]) {
        try { entry.handler(payload, name); } catch (e) { console.error(e); }
      }
    },
    ready: () => send("ready", "ready", {}),
  };
  Object.defineProperty(window, "__kestryBridge", {
    value: Object.freeze(bridge), writable: false, configurable: false, enumerable: false,
  });
})();
)JS";

}  // namespace

std::string bridge_script(std::string_view token) {
  std::string script(kScript);
  constexpr std::string_view kPlaceholder = "@TOKEN@";
  // The token lands unescaped inside a double-quoted JavaScript string, so it must contain no
  // quote, backslash or line break.
  script.replace(script.find(kPlaceholder), kPlaceholder.size(), token);
  return script;
}

}  // namespace kestry::shell
