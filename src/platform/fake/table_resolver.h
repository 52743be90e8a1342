// A name resolver that answers from a table a test fills; any other name does not resolve.
// It never asks the system.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/name_resolver.h"

namespace kestry::platform::fake {

class TableResolver final : public NameResolver {
 public:
  void answer(const std::string& host, IpEndpoint endpoint) {
    std::lock_guard lock(mutex_);
    table_[host] = endpoint;
  }
  std::optional<IpEndpoint> resolve_first(const std::string& host, uint16_t port,
                                          std::chrono::milliseconds) override {
    std::lock_guard lock(mutex_);
    auto it = table_.find(host);
    if (it == table_.end()) return std::nullopt;
    IpEndpoint endpoint = it->second;
    endpoint.port = port;
    return endpoint;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, IpEndpoint> table_;
};

}  // namespace kestry::platform::fake
