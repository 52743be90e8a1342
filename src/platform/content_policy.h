// The content-security policy of the embedded pages, computed when the front end is packed.
//
// Every inline script of a document (a <script> element without a src attribute) is allowed by
// the SHA-256 digest of its exact text between the tags, so a script changed by one character
// no longer runs. Styles are allowed inline through 'unsafe-inline' and carry no nonce: a nonce
// would switch 'unsafe-inline' off for style attributes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestry::platform {

// The texts of the inline scripts of an HTML document, in document order. Comments are skipped;
// tag and attribute names are matched in any case.
std::vector<std::string_view> inline_scripts(std::string_view html);

// "'sha256-<base64 of the digest>'".
std::string script_digest_source(std::string_view script);

// The policy header of one document, with `script_sources` added to script-src.
std::string content_security_policy(const std::vector<std::string>& script_sources);

// The policy for one HTML document: its inline scripts' digests, in order, without repeats.
std::string content_security_policy_for_html(std::string_view html);

}  // namespace kestry::platform
