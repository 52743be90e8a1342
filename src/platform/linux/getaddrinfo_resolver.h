// Name resolution on Linux through getaddrinfo. getaddrinfo cannot be told to give up, so it
// runs on a thread of its own and the caller waits at most the limit; a resolution that
// outlasts it finishes on that thread and is dropped.
//
// The lookup can be handed in, so that a test shows the limit with one that does not answer,
// without asking the system for a name.
#pragma once

#include <functional>

#include "platform/name_resolver.h"

namespace kestry::platform::linux {

class GetaddrinfoResolver final : public NameResolver {
 public:
  // Runs on a thread of its own and may outlive the resolver, so it must own what it uses.
  using Lookup = std::function<std::optional<IpEndpoint>(const std::string& host, uint16_t port)>;

  GetaddrinfoResolver();  // getaddrinfo's first IPv4 or IPv6 address
  explicit GetaddrinfoResolver(Lookup lookup);

  std::optional<IpEndpoint> resolve_first(const std::string& host, uint16_t port,
                                          std::chrono::milliseconds limit) override;

 private:
  Lookup lookup_;
};

}  // namespace kestry::platform::linux
