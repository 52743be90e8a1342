// An opener that records what it was asked to open and opens nothing. URLs outside the
// allowed schemes are refused as the real opener refuses them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/opener.h"

namespace kestry::platform::fake {

class RecordingOpener : public Opener {
 public:
  std::vector<std::string> opened;
  std::vector<std::filesystem::path> revealed;

  Status open_url(std::string_view url) override {
    if (!opener_url_allowed(url)) return fail("Not allowed to open url " + std::string(url));
    opened.emplace_back(url);
    return {};
  }
  Status reveal_item(const std::filesystem::path& item) override {
    revealed.push_back(item);
    return {};
  }
};

}  // namespace kestry::platform::fake
