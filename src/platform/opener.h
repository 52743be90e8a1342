// Hands a link or a file to the desktop: a URL to the user's default program for it, an item
// to the file manager. Only the schemes the page may open get through: http, https, mailto and
// tel. Tests use the recording fake; no test starts a browser or resolves a host.
//
// Thread-safety: called on the main thread.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace kestry::platform {

class Opener {
 public:
  virtual ~Opener() = default;
  virtual Status open_url(std::string_view url) = 0;
  virtual Status reveal_item(const std::filesystem::path& item) = 0;
};

// True for "http://...", "https://...", "mailto:..." and "tel:..." (scheme in any case).
bool opener_url_allowed(std::string_view url);

}  // namespace kestry::platform
