// The baseline of the start-up benchmark: a bare GTK window with a WebKitGTK view that serves
// the files of one folder on the kestry scheme and prints "[Bare WebView] first load" when
// the first document has loaded. Nothing else: no single instance, no bridge, no policy.
//
//   bare_webview <folder>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string g_root;

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  std::ifstream in(g_root + path, std::ios::binary);
  if (!in) in.open(g_root + "/index.html", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* type = path.ends_with(".js")    ? "text/javascript"
                     : path.ends_with(".css") ? "text/css"
                                              : "text/html";
  GInputStream* stream = g_memory_input_stream_new_from_data(
      g_memdup2(content.data(), content.size()), static_cast<gssize>(content.size()), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(content.size()), type);
  g_object_unref(stream);
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  static bool printed = false;
  if (event == WEBKIT_LOAD_FINISHED && !printed) {
    printed = true;
    std::printf("[Bare WebView] first load\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bare_webview <folder>\n");
    return 2;
  }
  g_root = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "kestry", serve, nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 880);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "kestry://localhost/index.html");
  gtk_main();
  return 0;
}
