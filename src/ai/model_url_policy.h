// Which addresses a model download may fetch from: "https" on the configured model hub (and
// its subdomains), subdomains of its content-delivery domain (not the bare domain) and the
// maker's model host; never a literal IP address. Redirects are followed by hand, each hop
// checked against the same list, at most nine of them.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <vector>

#include "ai/model_sources.h"
#include "common/result.h"

namespace kestry::ai {

bool is_allowlisted_model_url(const ModelSources& sources, const std::string& url);

// Follow (success) or the stop's text: "Too many HTTP redirects while resolving model weights"
// once ten addresses were visited, "Redirect to non-allowlisted host blocked: <location>".
Status check_model_redirect(const ModelSources& sources, const std::string& location,
                            const std::vector<std::string>& visited);

}  // namespace kestry::ai
