// One HTTPS GET or POST at a time through libcurl, with the settings every outbound request of
// the program shares: the "https" scheme only (redirects included), no redirect followed (the
// caller decides each hop from `Response::redirect_url`), no proxy from the environment,
// peer and host verification always on, a connection time-out and no other, and every socket
// opened close-on-exec (libcurl 7.88 does not mark them, so a started helper would inherit
// them). A socket observer sees each socket the client opens.
//
//   auto client = HttpsClient::create();
//   auto response = client->get({.url = url}, {.on_body = [&](std::string_view chunk) {...}});
//
// Thread-safety: one client per thread; distinct clients may run at the same time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kestry {

struct HttpsRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string ca_file;               // empty: the system's trust store
  std::chrono::seconds connect_timeout{20};
  // The whole exchange; zero: no limit beyond the connection time-out.
  std::chrono::milliseconds total_timeout{0};
  // Aborted (a time-out) when fewer than `low_speed_bytes` a second arrive for
  // `low_speed_window`; zero: no such limit.
  long low_speed_bytes = 0;
  std::chrono::seconds low_speed_window{0};
  // Sent as a POST when present (the caller names the content type in `headers`).
  std::optional<std::string> post_body;
  // Plain "http" too, but only to a loopback IP literal (127.0.0.0/8, [::1]): a local test
  // receiver. No name counts, "localhost" included, since a name is not bound to the machine.
  bool allow_loopback_http = false;
};

// Why an exchange failed, for callers that word the cases differently.
enum class HttpsFailure { other, timed_out, no_connection };

struct HttpsError {
  std::string message;
  HttpsFailure kind = HttpsFailure::other;
};

struct HttpsHandlers {
  // Called when the response head is complete; the body is handed to `on_body` only when it
  // answers true (else it is read and dropped).
  std::function<bool(long status)> on_head;
  // Called just before `on_head` with the length the final head announces, when it does.
  std::function<void(std::optional<uint64_t> length)> on_length;
  // One piece of the body; false stops the transfer (the request then fails with its cause).
  std::function<bool(std::string_view chunk)> on_body;
  // Every socket the client opens, right after it was opened.
  std::function<void(int fd)> on_socket;
  // Asked about once a second while the transfer runs or waits for the peer, and with every
  // piece; false stops the transfer (a stalled server cannot hold it).
  std::function<bool()> keep_going;
};

struct HttpsResponse {
  long status = 0;
  std::optional<std::string> redirect_url;  // where a redirect would lead, absolute
};

// The scheme and host of a URL as libcurl reads it, the host lower-cased; nothing when it
// does not parse or has no host.
struct UrlHost {
  std::string scheme;
  std::string host;
};
std::optional<UrlHost> url_host(const std::string& url);

// True for a host that is an IPv4 literal in 127.0.0.0/8 or the IPv6 literal [::1].
bool is_loopback_ip_literal(const std::string& host);

// Nothing when `url` may be asked for (https, or http to a loopback IP literal when
// `allow_loopback_http`); else why not.
std::optional<std::string> refused_url(const std::string& url, bool allow_loopback_http);

class HttpsClient {
 public:
  // Fails with libcurl's text when no handle can be made.
  static Result<HttpsClient> create();
  HttpsClient(HttpsClient&&) noexcept;
  HttpsClient& operator=(HttpsClient&&) noexcept;
  ~HttpsClient();

  // libcurl's error text on a failure to connect, to verify or to receive; a stop asked for
  // by `on_body` also fails (with "Failure writing output to destination").
  Result<HttpsResponse> get(const HttpsRequest& request, const HttpsHandlers& handlers);
  // The same, with the kind of failure kept.
  Result<HttpsResponse, HttpsError> exchange(const HttpsRequest& request,
                                             const HttpsHandlers& handlers);

 private:
  struct Handle;
  explicit HttpsClient(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace kestry
