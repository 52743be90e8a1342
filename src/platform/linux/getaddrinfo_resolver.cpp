/*
 * Turns a host and port into one endpoint by running the lookup on a detached thread that shares a
 * `Pending` with the caller. The worker stores the answer and sets `finished` under the mutex, and
 * the caller waits for that flag. Shared ownership lets either side finish first, and the last one
 * to let go frees the state.
 */
#include "platform/linux/getaddrinfo_resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kestry::platform::linux {
namespace {

std::optional<IpEndpoint> first_address(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* raw = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &raw) != 0) {
    return std::nullopt;
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(raw, ::freeaddrinfo);
  // Entries are tried in the order getaddrinfo returned them, and other families are passed over.
  for (const addrinfo* a = list.get(); a; a = a->ai_next) {
    IpEndpoint endpoint;
    endpoint.port = port;
    if (a->ai_family == AF_INET) {
      std::memcpy(endpoint.address.data(),
                  &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, 4);
      return endpoint;
    }
    if (a->ai_family == AF_INET6) {
      endpoint.ipv6 = true;
      std::memcpy(endpoint.address.data(),
                  &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, 16);
      return endpoint;
    }
  }
  return std::nullopt;
}

struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::optional<IpEndpoint> answer;
};

}  // namespace

GetaddrinfoResolver::GetaddrinfoResolver() : lookup_(first_address) {}

GetaddrinfoResolver::GetaddrinfoResolver(Lookup lookup) : lookup_(std::move(lookup)) {}

std::optional<IpEndpoint> GetaddrinfoResolver::resolve_first(const std::string& host,
                                                             uint16_t port,
                                                             std::chrono::milliseconds limit) {
  auto pending = std::make_shared<Pending>();
  // Everything is captured by value, `lookup_` included, because the thread may still be running
  // after the caller has left.
  std::thread([pending, lookup = lookup_, host, port] {
    auto answer = lookup(host, port);
    std::lock_guard lock(pending->mutex);
    pending->answer = answer;
    pending->finished = true;
    pending->done.notify_all();
  }).detach();
  std::unique_lock lock(pending->mutex);
  // The predicate catches an answer that arrived before the wait began, and ignores spurious
  // wakeups. Running out of time gives the same empty result as a failed lookup.
  if (!pending->done.wait_for(lock, limit, [&] { return pending->finished; })) return std::nullopt;
  return pending->answer;
}

}  // namespace kestry::platform::linux
