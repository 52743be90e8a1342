#include "shell/web_view.h"

#include <iostream>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "shell/scheme_handler.h"

namespace kestry::shell {
namespace {

bool on_our_origin(const char* uri) {
  std::string origin = std::string(app::kAppOrigin) + "/";
  return uri && std::string_view(uri).starts_with(origin);
}

// WebKit drops window.print() on a page controlled by automation before it reaches this side,
// so the "print" signal never fires there. Under automation the page's print is replaced by a
// message to the channel below, which writes the request down as the signal would.
constexpr const char* kPrintChannel = "kestryPrint";
constexpr const char* kPrintScript = R"JS((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kestryPrint;
  if (channel) window.print = () => channel.postMessage(null);
})();)JS";

void record_print(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  std::cout << "[Kestry Print] " << (uri ? uri : "") << std::endl;
}

void on_print_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer view) {
  record_print(WEBKIT_WEB_VIEW(view));
}

// Automation only: window.print() is written down instead of opening the GTK print dialog.
void record_prints(WebKitWebView* view, WebKitUserContentManager* manager) {
  const char* const allow[] = {"kestry://localhost/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(kPrintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-received::kestryPrint", G_CALLBACK(on_print_message),
                   view);
  webkit_user_content_manager_register_script_message_handler(manager, kPrintChannel);
}

}  // namespace

WebView::WebView(const WebViewOptions& options) : opener_(options.opener) {
  std::string data = options.data_folder.string();
  std::string cache = options.cache_folder.string();
  manager_ = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  context_ = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager_.get()));
  register_app_scheme(context_.get(), options.files);
  if (options.automation) webkit_web_context_set_automation_allowed(context_.get(), TRUE);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-back-forward-navigation-gestures", FALSE,
      // The editor's menu copies and pastes through the page's clipboard interface.
      "javascript-can-access-clipboard", TRUE, nullptr);
  auto* manager = webkit_user_content_manager_new();
  auto* view =
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "settings", settings,
                   "user-content-manager", manager, "is-controlled-by-automation",
                   options.automation ? TRUE : FALSE, nullptr);
  // Under test the page's console (policy refusals among it) goes to standard output, where
  // the end-to-end tests read it.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.automation);
  g_object_unref(settings);
  view_ = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  if (options.automation) record_prints(view_.get(), manager);
  g_object_unref(manager);

  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_.get(), "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   this);
  if (options.automation) {
    g_signal_connect(view_.get(), "print", G_CALLBACK(on_print_recorded), nullptr);
  }
}

gboolean WebView::on_print_recorded(WebKitWebView* view, WebKitPrintOperation*, gpointer) {
  record_print(view);
  return TRUE;  // handled: no dialog on the test's display
}

void WebView::hand_to_opener(const char* uri) {
  if (!uri || std::string_view(uri).starts_with("about:")) return;
  if (auto status = opener_.open_url(uri); !status) {
    std::cerr << "[Kestry Shell] " << status.message() << '\n';
  }
}

gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
  auto& web = *static_cast<WebView*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the default: use
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && on_our_origin(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Frames are refused by the content policy, so what arrives here is the page leaving our
  // origin or opening a window: the link goes to the desktop instead.
  webkit_policy_decision_ignore(decision);
  web.hand_to_opener(uri);
  return TRUE;
}

void WebView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto& web = *static_cast<WebView*>(self);
  if (event == WEBKIT_LOAD_COMMITTED && web.committed_) web.committed_();
}

gboolean WebView::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer) {
  // Only our own page may read the clipboard; every other request (camera, location,
  // notifications, ...) is refused rather than left to WebKit's default.
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) &&
      on_our_origin(webkit_web_view_get_uri(view))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

GtkWidget* WebView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void WebView::on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer) {
  std::cerr << "[Kestry Shell] the web process ended (reason " << static_cast<int>(reason)
            << "); reloading\n";
  webkit_web_view_reload(view);
}

}  // namespace kestry::shell
