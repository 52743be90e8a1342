// The front end's account of its build, "pack-manifest.json" in the build folder:
//
//   {"files": ["_app/immutable/...", "index.html", ...], "inlineScriptHashes": ["'sha256-...'"]}
//
// `files` are the files to embed, relative and "/"-separated (the manifest itself not listed);
// `inlineScriptHashes` the policy sources of every inline script of every HTML document. The
// packer embeds exactly the listed files and computes the digests itself from the documents;
// a difference between the two accounts stops the build.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kestry::platform {

inline constexpr std::string_view kPackManifestName = "pack-manifest.json";

struct PackManifest {
  std::vector<std::string> files;
  std::vector<std::string> inline_script_hashes;
};

// Refuses a manifest that is not such an object, and any file path that is empty, absolute or
// has an empty, "." or ".." segment.
Result<PackManifest> read_pack_manifest(std::string_view text);

// The manifest's digests against the ones computed from the documents (order and repeats
// ignored); the error names what is missing on either side.
Status check_script_hashes(const PackManifest& manifest, std::vector<std::string> computed);

}  // namespace kestry::platform
