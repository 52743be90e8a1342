#include "common/https_redirects.h"

#include <chrono>
#include <string>

namespace kestry {
namespace {

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

Result<HttpsResponse, HttpsError> exchange_following_redirects(HttpsClient& client,
                                                               HttpsRequest request,
                                                               const HttpsHandlers& handlers,
                                                               int max_redirects) {
  using Clock = std::chrono::steady_clock;
  const bool limited = request.total_timeout.count() > 0;
  const auto deadline = Clock::now() + request.total_timeout;
  HttpsHandlers hop = handlers;
  hop.on_head = [&handlers](long status) {
    if (is_redirect(status)) return false;
    return !handlers.on_head || handlers.on_head(status);
  };
  for (int redirects = 0;; ++redirects) {
    if (auto refused = refused_url(request.url, request.allow_loopback_http)) {
      return HttpsError{*refused};
    }
    if (limited) {
      request.total_timeout =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (request.total_timeout.count() <= 0) {
        return HttpsError{"the exchange timed out", HttpsFailure::timed_out};
      }
    }
    auto response = client.exchange(request, hop);
    if (!response || !is_redirect(response->status) || !response->redirect_url) return response;
    if (redirects == max_redirects) {
      return HttpsError{"too many redirects (more than " + std::to_string(max_redirects) + ")"};
    }
    request.url = *response->redirect_url;
    if (response->status != 307 && response->status != 308) request.post_body.reset();
  }
}

}  // namespace kestry
