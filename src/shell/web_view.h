// The main web view: its own web context (data and caches under the application data folder,
// the kestry scheme, automation when asked for) and the navigation rules: the main frame stays
// on our origin, every navigation away from it goes to the opener, no new windows open. The
// page's print request shows the GTK print dialog; under automation it is only written down,
// as "[Kestry Print] <page uri>" on standard output, whether it comes as WebKit's print signal
// or as the page's window.print(), which WebKit itself drops on a page under automation.
//
// Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

#include "platform/embedded_files.h"
#include "platform/opener.h"
#include "shell/gobject_ptr.h"

namespace kestry::shell {

struct WebViewOptions {
  const platform::EmbeddedFiles& files;
  platform::Opener& opener;
  std::filesystem::path data_folder;
  std::filesystem::path cache_folder;
  bool automation = false;
};

class WebView {
 public:
  explicit WebView(const WebViewOptions& options);
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  WebKitWebView* view() const { return view_.get(); }
  WebKitWebContext* context() const { return context_.get(); }
  WebKitWebsiteDataManager* data_manager() const { return manager_.get(); }

  // Called when the main frame commits a new document.
  void on_document_committed(std::function<void()> committed) { committed_ = std::move(committed); }
  void load(const char* uri) { webkit_web_view_load_uri(view_.get(), uri); }

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer);
  static gboolean on_print_recorded(WebKitWebView* view, WebKitPrintOperation*, gpointer);
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer);
  void hand_to_opener(const char* uri);

  platform::Opener& opener_;
  GObjectPtr<WebKitWebsiteDataManager> manager_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitWebView> view_;
  std::function<void()> committed_;
};

}  // namespace kestry::shell
