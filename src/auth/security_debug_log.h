// The front end's line in the vault's log: "[Kestry Security | <local time>] <message>", and the
// data, when there is any, as compact JSON on the next line.
//
// The text comes from the web view, so it is made harmless first: control characters in the
// message are written as escapes ("\n", "\u001b"), so one call is one line and cannot forge
// another; in the data, the values of keys that name a secret (any key holding "pass", "pin",
// "token" or "key", in any case) are written as "[redacted]", at any depth.
//
// Thread-safety: callable from any thread.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kestry::auth {

std::string escape_control_characters(std::string_view text);

// `data` with the values of secret-naming keys replaced.
Json redact_secrets(const Json& data);

// `time` is the local time as "%Y-%m-%d %H:%M:%S.mmm".
void security_debug_log(std::ostream& log, const std::string& time, std::string_view message,
                        const Json& data);

}  // namespace kestry::auth
