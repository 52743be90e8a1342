// The page's bridge to the native side, over a WebKit script message handler with replies.
//
// A message is {token, kind, name, args}: kind "invoke" calls a command, "window" asks for a
// window operation, "ready" says the page listens for events. Every message gets exactly one
// answer, {ok: true, value} or {ok: false, error}, except a command that ends the process.
// Only the main view's main frame, showing our own scheme, may call anything: the token is
// known only to the script injected into that frame, and the view must show our origin.
//
// Events wait in a queue until the page says it is ready; a new document starts a new queue.
//
// Thread-safety: main thread only, except the responders handed to commands, which may answer
// from any thread.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "common/json.h"
#include "common/result.h"

namespace kestry::shell {

// Answers a command exactly once, from any thread.
using Responder = std::function<void(Result<Json>)>;
// Takes a command call; false when the name is not a command (the bridge then answers
// "Command <name> not found").
using CommandHandler = std::function<bool(std::string name, Json args, Responder respond)>;
// Carries out one window operation for the page.
using WindowOperation = std::function<Result<Json>(const std::string& op, const Json& args)>;

class Bridge {
 public:
  Bridge(WebKitWebView* view, std::string token, CommandHandler commands,
         WindowOperation window_op);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Adds the script and the message handler to the view's content manager.
  void attach();

  // An event for the page; queued until it is ready.
  void deliver(const std::string& event, const std::string& payload_json);

  // A new document was committed in the main frame.
  void document_changed();

 private:
  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  void handle(JSCValue* value, WebKitScriptMessageReply* reply);
  bool sender_allowed(const Json& message) const;
  void dispatch_now(const std::string& event, const std::string& payload_json);

  WebKitWebView* view_;
  std::string token_;
  CommandHandler commands_;
  WindowOperation window_op_;
  bool ready_ = false;
  bool had_document_ = false;
  std::deque<std::pair<std::string, std::string>> queued_;
};

}  // namespace kestry::shell
