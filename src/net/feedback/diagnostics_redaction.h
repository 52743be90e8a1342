// Redaction of log text before it leaves the machine: the home folder and the user's name,
// every line that mentions key material, and long hexadecimal runs.
//
// Thread-safety: pure (the environment comes in through `env`).
#pragma once

#include <string>
#include <string_view>

#include "config/app_data_dir.h"

namespace kestry::net {

// Replaces, in order: `USERPROFILE` (as written and with "/" for "\") and `HOME` with
// "<USER_HOME>"; `USERNAME` (else `USER`) with "<USER>" when at least 3 bytes long; then line
// by line, a line whose lower-case form holds "passphrase", "master_key", "mek", "kek" or
// "secret" with "[REDACTED_SECURITY_LINE]", and a word of 32 or more hexadecimal digits (its
// punctuation stripped for the test only) with "[REDACTED_HEX_KEY]". Home values under two
// bytes are ignored: a home of "/" would otherwise swallow every slash.
std::string redact_diagnostics(std::string_view text, const config::EnvLookup& env);

}  // namespace kestry::net
