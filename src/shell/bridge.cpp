#include "shell/bridge.h"

#include <atomic>
#include <iostream>
#include <memory>

#include "app/app_context.h"
#include "shell/bridge_script.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"

namespace kestry::shell {
namespace {

constexpr const char* kChannel = "kestry";

// One pending answer: the reply object and the script context to build its value in.
// Answered at most once, on the main thread. The last owner may be a command's thread, so the
// WebKit objects are released on the main thread whoever lets go last.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(GObjectPtr<JSCContext>::retain(context)) {}
  ~PendingReply() {
    if (on_main_thread()) {
      webkit_script_message_reply_unref(reply_);
      return;
    }
    post_to_main(
        [reply = reply_, context = context_] { webkit_script_message_reply_unref(reply); });
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const Result<Json>& result) {
    if (answered_.exchange(true)) return;
    // The page gets the answer as its JSON text and parses it itself: a value built here is
    // copied into the page object by object, which for a tree of many thousand pages takes
    // longer than the command. A value is written into the envelope's text as it stands, not
    // copied into an envelope value first: for a long answer, that copy held the main loop.
    std::string text;
    if (result) {
      text = "{\"ok\":true,\"value\":" + dump_json(*result) + "}";
    } else {
      text = dump_json(Json{{"ok", false}, {"error", result.message()}});
    }
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  std::atomic<bool> answered_{false};
};

std::string text_field(const Json& message, const char* key) {
  auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Bridge::Bridge(WebKitWebView* view, std::string token, CommandHandler commands,
               WindowOperation window_op)
    : view_(view),
      token_(std::move(token)),
      commands_(std::move(commands)),
      window_op_(std::move(window_op)) {}

void Bridge::attach() {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
  std::string source = bridge_script(token_);
  const char* const allow[] = {"kestry://localhost/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-with-reply-received::kestry", G_CALLBACK(on_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel,
                                                                         nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<Bridge*>(self)->handle(value, reply);
  return TRUE;
}

bool Bridge::sender_allowed(const Json& message) const {
  if (text_field(message, "token") != token_) return false;
  const char* uri = webkit_web_view_get_uri(view_);
  std::string_view shown = uri ? uri : "";
  std::string origin = std::string(app::kAppOrigin) + "/";
  return shown.starts_with(origin);
}

void Bridge::handle(JSCValue* value, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  GCharPtr text(jsc_value_to_json(value, 0));
  auto parsed = parse_json(text ? text.get() : "");
  if (!parsed || !parsed->is_object()) {
    pending->answer(fail("Malformed message"));
    return;
  }
  const Json& message = *parsed;
  std::string kind = text_field(message, "kind");
  std::string name = text_field(message, "name");
  if (!sender_allowed(message)) {
    pending->answer(fail("Command " + name + " not allowed by ACL"));
    return;
  }
  Json args = message.contains("args") ? message["args"] : Json::object();

  if (kind == "invoke") {
    Responder respond = [pending](Result<Json> result) {
      if (on_main_thread()) {
        pending->answer(result);
      } else {
        post_to_main([pending, result = std::move(result)] { pending->answer(result); });
      }
    };
    if (!commands_ || !commands_(name, std::move(args), respond)) {
      pending->answer(fail("Command " + name + " not found"));
    }
  } else if (kind == "window") {
    pending->answer(window_op_(name, args));
  } else if (kind == "ready") {
    ready_ = true;
    pending->answer(Json(nullptr));
    while (!queued_.empty()) {
      auto [event, payload] = std::move(queued_.front());
      queued_.pop_front();
      dispatch_now(event, payload);
    }
  } else {
    pending->answer(fail("Command " + name + " not allowed by ACL"));
  }
}

void Bridge::deliver(const std::string& event, const std::string& payload_json) {
  if (!ready_) {
    queued_.emplace_back(event, payload_json);
    return;
  }
  dispatch_now(event, payload_json);
}

void Bridge::dispatch_now(const std::string& event, const std::string& payload_json) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&builder, "{sv}", "payload", g_variant_new_string(payload_json.c_str()));
  webkit_web_view_call_async_javascript_function(
      view_, "window.__kestryBridge.dispatch(name, payload)", -1, g_variant_builder_end(&builder),
      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Bridge::document_changed() {
  ready_ = false;
  if (had_document_) queued_.clear();
  had_document_ = true;
}

}  // namespace kestry::shell
