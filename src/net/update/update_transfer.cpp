/*
 * Downloads a manifest or a package into memory over HTTPS, with a cap on the bytes it will hold.
 * Both public fetches go through one helper, which lets the response handlers stop the exchange
 * early and then turns the outcome into a body or an error text. They differ in the cap they pass
 * and in whether chunks are reported as progress.
 */
#include "net/update/update_transfer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/https_redirects.h"

namespace kestry::net {
namespace {


Result<std::string> fetch(const std::string& url, uint64_t cap, const UpdateTransferLimits& limits,
                          const std::function<void(uint64_t, std::optional<uint64_t>)>& on_chunk) {
  auto client = HttpsClient::create();
  if (!client) return fail(client.message());
  HttpsRequest request;
  request.url = url;
  request.ca_file = limits.ca_file;
  request.connect_timeout = limits.connect_timeout;
  request.low_speed_bytes = limits.low_speed_bytes;
  request.low_speed_window = limits.low_speed_window;
  request.allow_loopback_http = true;
  std::string body;
  std::optional<uint64_t> total;
  bool too_large = false;
  long status = 0;
  HttpsHandlers handlers;
  handlers.on_length = [&](std::optional<uint64_t> length) { total = length; };
  // An announced length above the cap ends the exchange here, before any body is read; a response
  // without a length is caught chunk by chunk below.
  handlers.on_head = [&](long head) {
    status = head;
    if (total && *total > cap) too_large = true;
    return head >= 200 && head <= 299 && !too_large;
  };
  handlers.on_body = [&](std::string_view chunk) {
    // Tested before appending, so the body never grows past the cap; a body of exactly `cap` bytes
    // is accepted.
    if (body.size() + chunk.size() > cap) {
      too_large = true;
      return false;
    }
    body.append(chunk);
    if (on_chunk) on_chunk(body.size(), total);
    return true;
  };
  auto response = exchange_following_redirects(*client, request, handlers, limits.max_redirects);
  // Asked first, so that a stop made by our own handlers is reported as a size problem and not as
  // whatever the broken-off exchange returned.
  if (too_large) return fail(fmt::format("the response is larger than {} bytes", cap));
  if (!response) return fail(response.message());
  if (response->status < 200 || response->status > 299) {
    return fail(fmt::format("the server answered HTTP {}", response->status));
  }
  return body;
}

}  // namespace

std::optional<uint32_t> download_percent(uint64_t downloaded, std::optional<uint64_t> total) {
  if (!total) return std::nullopt;
  if (*total == 0) return 0;
  // 1 of 8 bytes is 12.5 and gives 13; 3 of 2 gives 150, as nothing holds the share to 100.
  const double share = std::round(static_cast<double>(downloaded) / static_cast<double>(*total) *
                                  100.0);
  constexpr double kMax = std::numeric_limits<uint32_t>::max();
  // Clamped before the cast, because converting a double outside the range of the target integer
  // is undefined.
  return static_cast<uint32_t>(std::clamp(share, 0.0, kMax));
}

Result<std::string> fetch_update_manifest(const std::string& url,
                                          const UpdateTransferLimits& limits) {
  return fetch(url, limits.max_manifest_bytes, limits, nullptr);
}

Result<std::string> download_update_package(
    const std::string& url, uint64_t expected_size, const UpdateTransferLimits& limits,
    const std::function<void(const DownloadProgress&)>& on_progress) {
  // A body shorter than `expected_size` still succeeds here, so the caller has to compare the
  // size.
  const uint64_t cap = std::min(expected_size, limits.max_package_bytes);
  return fetch(url, cap, limits, [&](uint64_t downloaded, std::optional<uint64_t> total) {
    if (on_progress) on_progress({downloaded, total, download_percent(downloaded, total)});
  });
}

}  // namespace kestry::net
