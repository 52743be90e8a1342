// The blob store: texts moved out of page content into content-addressed files of the workspace
// folder (format and naming in blob_format.h).
//
// Pages and images arrive with their pictures inline as "data:image/...;base64,..." URLs. The
// store puts each distinct text into one file named by its SHA-256 and leaves the reference
// "blob_ref:<64 hex digits>" in its place; readers turn references back into the texts. Under an
// unlocked vault files are sealed with the master key (db/master_key_cell.h).
//
// The storing side never loses content: a caller keeps the inline text whenever storing fails.
// The reading side never fails the page read: a reference that cannot be resolved (missing
// file, locked vault, damaged file) stays in the text as it is.
//
// An existing file stands for its text only when its content hashes to its name; a torn or
// half-synced file is rewritten by the next store of the text and refused by readers until then.
// A sealed file that cannot be checked for lack of a key is kept as it is.
//
// A root is the workspace folder; an empty path means "no workspace".
//
// Thread-safety: any thread. The store takes no lock of its own for its callers' logic (writers
// hold the workspace write lock around it); replacing writes of blob files are serialised within
// the process.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret.h"

namespace kestry::workspace {

// root/.kestry/blobs
std::filesystem::path blob_dir_path(const std::filesystem::path& root);

// Stores `text` and returns its reference. Returns `text` itself when it is already a reference
// or when there is no workspace (empty or blank root, or no root/.kestry). Fails with the sealing
// error or "Failed to write content-addressed blob: <cause>".
Result<std::string> store_content_blob(const std::filesystem::path& root, std::string_view text);

// The text a reference stands for; any text that is not a reference comes back unchanged. A
// blank root means the configured workspace. Fails with "Referenced blob <digest> not found on
// disk" (also for a digest that is not 64 hexadecimal digits), "Workspace path unavailable to
// resolve blob" (blank root and no configured workspace), "Failed to read
// blob file: <cause>", the decoding errors of decode_blob_file, "Blob file is truncated or
// corrupted" for content that does not hash to its name, and "Invalid UTF-8 in blob payload:
// <description>".
Result<std::string> resolve_blob_ref(const std::filesystem::path& root, std::string_view text);

// `text` with every inline image ("data:image/<type>;base64,<data>") replaced by its reference;
// an image that cannot be stored stays inline. Never fails.
std::string externalize_inline_images(const std::filesystem::path& root, std::string_view text);

// `content` with every "blob_ref:" followed by 64 lower-case hexadecimal digits replaced by its
// text; a reference that cannot be resolved stays. Never fails. (The page read.)
std::string resolve_blob_refs(const std::filesystem::path& root, std::string_view content);

// One match of the reference pattern: its text, or the match itself on any failure.
std::string resolve_blob_ref_match(const std::filesystem::path& root, std::string_view match);

// One match of the inline-image pattern: its reference, or the match itself on any failure.
std::string store_inline_image_match(const std::filesystem::path& root, std::string_view match);

// Convert every blob file of the workspace to the sealed form under `key` (encrypt) or to the
// plain form (decrypt; `key` opens the sealed files). One level of root/.kestry/blobs, files
// named "*.blob" exactly. A file is converted only when it has the magic, the form to convert
// from, opens, and its content hashes to its name; everything else stays as it is. Sealing
// fails only when a file could not be rewritten (a torn or foreign plain file is no failure);
// unsealing also fails for a sealed file that `key` does not open, since it stays sealed:
// "<n> blob file(s) could not be converted: <names>". Every file is tried either way.
Status encrypt_workspace_blobs(const std::filesystem::path& root, const SecretBytes& key);
Status decrypt_workspace_blobs(const std::filesystem::path& root, const SecretBytes& key);

}  // namespace kestry::workspace
