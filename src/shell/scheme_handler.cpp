/*
 * Answers the web view's requests for the app scheme from the embedded files. Registration ties
 * serve to a web context; for each request serve checks the host, resolves the path to a file,
 * decompresses it and replies with a stream and headers. Every way out of serve finishes the
 * request once, with either a response or an error, so a new early return must do the same.
 */
#include "shell/scheme_handler.h"

#include <libsoup/soup.h>

#include <iostream>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "shell/gobject_ptr.h"

namespace kestry::shell {
namespace {

void refuse(WebKitURISchemeRequest* request, const std::string& why) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Decides which types are sent with a UTF-8 charset: image/svg+xml gets one, image/png does not.
bool is_text(std::string_view mime) {
  return mime.starts_with("text/") || mime == "application/json" || mime == "image/svg+xml" ||
         mime == "application/xml";
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& files = *static_cast<const platform::EmbeddedFiles*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The ENCODED flag keeps percent escapes in the path, so request_file_path receives %20 and not
  // a space.
  GUri* parsed = g_uri_parse(uri, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED), nullptr);
  if (!parsed) return refuse(request, "Not found");
  std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  std::string path =
      platform::request_file_path(g_uri_get_path(parsed) ? g_uri_get_path(parsed) : "/");
  // Host and path were copied above because the getters return strings owned by parsed.
  g_uri_unref(parsed);
  if (host != "localhost") return refuse(request, "Not found");

  const platform::EmbeddedFile* file = files.resolve(path);
  if (!file) return refuse(request, "Not found");
  auto content = platform::decompress(*file);
  if (!content) {
    std::cerr << "[Kestry Shell] " << content.message() << '\n';
    return refuse(request, content.message());
  }

  // The content moves to the heap so that GBytes can use it without a copy; dropping the last
  // reference to the bytes deletes it. Data and size are read first, since release() empties
  // owned.
  auto owned = std::make_unique<std::string>(std::move(*content));
  const char* bytes_data = owned->data();
  size_t size = owned->size();
  GBytes* bytes = g_bytes_new_with_free_func(
      bytes_data, size, [](gpointer p) { delete static_cast<std::string*>(p); }, owned.release());
  GObjectPtr<GInputStream> stream =
      GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  std::string mime(file->mime_type);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  std::string content_type = is_text(mime) ? mime + "; charset=utf-8" : mime;
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  if (!file->content_policy.empty()) {
    std::string policy(file->content_policy);
    soup_message_headers_replace(headers, "Content-Security-Policy", policy.c_str());
  }
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const platform::EmbeddedFiles& files) {
  // The handler only borrows files: no destroy function is passed, and serve casts the pointer
  // back to const.
  webkit_web_context_register_uri_scheme(context, app::kAppScheme, serve,
                                         const_cast<platform::EmbeddedFiles*>(&files), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Being secure keeps WebKit from treating these resources as mixed content; being CORS-enabled
  // lets the scheme take part in CORS requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, app::kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app::kAppScheme);
}

}  // namespace kestry::shell
