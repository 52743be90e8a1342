/*
 * Swaps inline images in page text for references to files named by content hash, and swaps them
 * back on reading. The text-wide functions run a pattern and hand each match to a helper that
 * falls back to the match itself on failure. Storing hashes the text, then keeps a usable existing
 * file or writes a new one; resolving reads, decodes and checks the file. Conversion rewrites the
 * files of a workspace one by one between the plain and sealed forms. All three paths share the
 * verified record of blob_disk, which spares repeated hashing.
 */
#include "workspace/blob_store.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "common/regex.h"
#include "common/sha256.h"
#include "common/unicode.h"
#include "config/config_store.h"
#include "db/master_key_cell.h"
#include "workspace/blob_disk.h"
#include "workspace/blob_file.h"
#include "workspace/blob_format.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInlineImageMarker = "data:image/";

const Regex& inline_image_pattern() {
  // Built on the first call and shared afterwards; initialisation of a function-local static is
  // thread-safe. The pattern must keep starting with kInlineImageMarker, which
  // externalize_inline_images uses as its quick test.
  static const Regex pattern(R"(data:image/[a-zA-Z0-9.+_-]+;base64,[A-Za-z0-9+/=]+)");
  return pattern;
}

const Regex& blob_ref_pattern() {
  static const Regex pattern(R"(blob_ref:[a-f0-9]{64})");
  return pattern;
}

bool is_blank_root(const fs::path& root) { return root.empty() || is_blank(root.native()); }

bool has_workspace(const fs::path& root) {
  if (is_blank_root(root)) return false;
  std::error_code ec;
  // The error_code overload does not throw: a folder that cannot be examined counts as no
  // workspace, so the text stays inline.
  return fs::exists(root / ".kestry", ec);
}

// Accepts both letter cases, though stored names use lower case; resolve_blob_ref folds the digest
// before comparing hashes.
bool is_hex_digest(std::string_view text) {
  return text.size() == kBlobDigestLength &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Puts `digest` into the path unchecked. Callers pass either a fresh SHA-256 or text that went
// through is_hex_digest, so no separator or dot can reach the path.
fs::path blob_file_path(const fs::path& root, std::string_view digest) {
  return blob_dir_path(root) / (std::string(digest) + std::string(kBlobFileExtension));
}

std::string blob_ref_for(std::string_view digest) {
  return std::string(kBlobRefPrefix) + std::string(digest);
}

// Creates the blob folder on the first store, flushing its parent so the new folder itself
// survives a crash. A failure shows up at the write that follows.
void ensure_blob_dir(const fs::path& dir) {
  std::error_code ec;
  // create_directories returns true only when it made a folder, so later stores skip this flush.
  if (fs::create_directories(dir, ec)) (void)fsync_directory(dir.parent_path());
}

// The description of the first ill-formed sequence, worded as Rust's UTF-8 decoder words it.
std::string describe_utf8_error(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t i = 0;
  while (i < length) {
    const std::int64_t start = i;
    UChar32 c;
    // U8_NEXT moves `i` past the sequence and sets `c` negative when it is ill-formed, so `i -
    // start` is the length of the bad part.
    U8_NEXT(s, i, length, c);
    if (c >= 0) continue;
    // Bytes 0xC2 to 0xF4 can begin a multi-byte sequence. One cut off by the end of the text is
    // incomplete; everything else is invalid. The bytes 61 E2 82 give "incomplete utf-8 byte
    // sequence from index 1", while 61 FF 62 give "invalid utf-8 sequence of 1 bytes from index
    // 1".
    const bool valid_lead = s[start] >= 0xC2 && s[start] <= 0xF4;
    if (i == length && valid_lead)
      return "incomplete utf-8 byte sequence from index " + std::to_string(start);
    return "invalid utf-8 sequence of " + std::to_string(i - start) + " bytes from index " +
           std::to_string(start);
  }
  return "invalid utf-8";
}

// Whether the file at `path` may go on standing for the text with `digest`. A file is trusted
// only once its content has been seen to hash to its name; a plain one is still rewritten when a
// key is at hand, and a sealed one that cannot be opened for lack of a key is left alone (a plain
// copy must not replace it).
bool keep_existing_file(const fs::path& path, std::string_view digest, const SecretBytes* key) {
  if (auto identity = identify_file(path)) {
    // A file already checked is settled here without reading it. Plain with a key at hand gives
    // false, which makes the store write a sealed file over it.
    if (auto sealed = verified_blob_form(path, *identity)) return *sealed || key == nullptr;
  }
  auto found = read_file_if_present(path);
  if (!found || !*found) return false;
  const FileContents& read = **found;
  const bool sealed = has_magic_and_flag(read.bytes, kBlobFlagSealed);
  // Returns without remembering the file, because nothing about its content has been checked; a
  // later call with a key still does the full check.
  if (sealed && key == nullptr) return true;
  auto content = decode_blob_file(read.bytes, sealed ? key : nullptr);
  if (!content || sha256_hex(*content) != digest) return false;
  remember_verified_blob(path, read.identity, sealed);
  return sealed || key == nullptr;
}

// Shared body of encryption and decryption. `left` collects the names of files to report, and a
// failure on one file does not stop the others. A workspace without a blob folder gives an empty
// list and therefore success.
Status convert_workspace_blobs(const fs::path& root, const SecretBytes& key, bool seal) {
  const fs::path dir = blob_dir_path(root);
  // Names first, conversions after: files are replaced by renames while the folder is read.
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Compares the last extension only, so "x.blob.tmp" is skipped.
    if (it->path().extension() == kBlobFileExtension) files.push_back(it->path());
  }
  const std::uint8_t from = seal ? kBlobFlagPlain : kBlobFlagSealed;
  bool replaced = false;
  std::vector<std::string> left;
  for (const fs::path& path : files) {
    auto found = read_file_if_present(path);
    if (!found) left.push_back(path.filename().string());
    // A read error was noted in `left` above; a file that vanished since the listing is passed
    // over silently.
    if (!found || !*found) continue;
    const FileContents& read = **found;
    // The flag must match exactly. A file already in the target form is skipped, which lets an
    // interrupted conversion be run again, and a file with flag 7 is not sealed even though
    // decoding treats it as plain.
    if (!has_magic_and_flag(read.bytes, from)) continue;
    auto content = decode_blob_file(read.bytes, &key);
    // A torn or foreign file is not converted: sealing it would only seal the damage.
    const bool sound = content && (verified_blob_form(path, read.identity) ||
                                   sha256_hex(*content) == path.stem().native());
    if (!sound) {
      if (!seal) left.push_back(path.filename().string());
      continue;
    }
    auto file = encode_blob_file(*content, seal ? &key : nullptr);
    if (!file) {
      left.push_back(path.filename().string());
      continue;
    }
    // The folder is not flushed per file; one flush after the loop covers all the renames, so 1000
    // files cost one folder flush rather than 1000.
    auto written = replace_blob_file(path, *file, false);
    if (!written) {
      left.push_back(path.filename().string());
      continue;
    }
    // The rename gave the path a new identity that the old entry no longer matches. Recording it
    // here saves hashing the same content on its next use.
    remember_verified_blob(path, *written, seal);
    replaced = true;
  }
  if (replaced) (void)fsync_directory(dir);
  if (left.empty()) return {};
  std::string names;
  for (const std::string& name : left) names += (names.empty() ? "" : ", ") + name;
  return fail(std::to_string(left.size()) + " blob file(s) could not be converted: " + names);
}

}  // namespace

fs::path blob_dir_path(const fs::path& root) { return root / ".kestry" / "blobs"; }

Result<std::string> store_content_blob(const fs::path& root, std::string_view text) {
  // Only the prefix is examined, so storing a result of this function again returns it unchanged.
  if (text.starts_with(kBlobRefPrefix)) return std::string(text);
  if (!has_workspace(root)) return std::string(text);

  const std::string digest = sha256_hex(text);
  ensure_blob_dir(blob_dir_path(root));
  // One copy of the key serves the whole call, so the keep decision, the encoding and the recorded
  // form agree even if the vault is locked meanwhile. `key_ptr` points into `key`, which must
  // outlive its uses.
  const std::optional<SecretBytes> key = db::get_active_master_key();
  const SecretBytes* key_ptr = key ? &*key : nullptr;
  const fs::path path = blob_file_path(root, digest);

  if (keep_existing_file(path, digest, key_ptr)) return blob_ref_for(digest);

  auto file = encode_blob_file(text, key_ptr);
  if (!file) return file.error();
  // The folder is flushed before the reference is returned, since the caller will drop the inline
  // text in exchange for it.
  auto written = replace_blob_file(path, *file, true);
  if (!written) return fail("Failed to write content-addressed blob: " + written.message());
  remember_verified_blob(path, *written, key_ptr != nullptr);
  return blob_ref_for(digest);
}

Result<std::string> resolve_blob_ref(const fs::path& root, std::string_view text) {
  if (!text.starts_with(kBlobRefPrefix)) return std::string(text);
  // Whitespace around the digest is dropped, so a reference followed by a newline still resolves.
  const std::string digest(trim_unicode_view(text.substr(kBlobRefPrefix.size())));
  const std::string not_found = "Referenced blob " + digest + " not found on disk";
  if (!is_hex_digest(digest)) return fail(not_found);
  fs::path workspace = root;
  if (is_blank_root(workspace)) {
    const auto config = config::app_config_snapshot();
    if (config->workspace_path) workspace = *config->workspace_path;
  }
  if (is_blank_root(workspace)) return fail("Workspace path unavailable to resolve blob");

  const fs::path path = blob_file_path(workspace, digest);
  auto found = read_file_if_present(path);
  if (!found) return fail("Failed to read blob file: " + found.message());
  if (!*found) return fail(not_found);
  const FileContents& read = **found;

  const std::optional<SecretBytes> key = db::get_active_master_key();
  auto content = decode_blob_file(read.bytes, key ? &*key : nullptr);
  if (!content) return content.error();
  // A plain file cut short by a copy in progress still decodes; its digest gives it away.
  if (!verified_blob_form(path, read.identity)) {
    if (sha256_hex(*content) != lower_ascii(digest))
      return fail("Blob file is truncated or corrupted");
    remember_verified_blob(path, read.identity, has_magic_and_flag(read.bytes, kBlobFlagSealed));
  }
  // Runs for verified files too: the record vouches for the hash, not for the encoding, and
  // arbitrary bytes can hash to their name.
  if (!is_valid_utf8(*content))
    return fail("Invalid UTF-8 in blob payload: " + describe_utf8_error(*content));
  return content;
}

std::string resolve_blob_ref_match(const fs::path& root, std::string_view match) {
  auto resolved = resolve_blob_ref(root, match);
  return resolved ? std::move(*resolved) : std::string(match);
}

std::string store_inline_image_match(const fs::path& root, std::string_view match) {
  auto stored = store_content_blob(root, match);
  return stored ? std::move(*stored) : std::string(match);
}

std::string externalize_inline_images(const fs::path& root, std::string_view text) {
  // A match has to contain this marker, so text without it skips the pattern search altogether.
  if (text.find(kInlineImageMarker) == std::string_view::npos) return std::string(text);
  return inline_image_pattern().replace_all(
      text, [&](const RegexMatch& m) { return store_inline_image_match(root, m.text()); });
}

std::string resolve_blob_refs(const fs::path& root, std::string_view content) {
  if (content.find(kBlobRefPrefix) == std::string_view::npos) return std::string(content);
  return blob_ref_pattern().replace_all(
      content, [&](const RegexMatch& m) { return resolve_blob_ref_match(root, m.text()); });
}

Status encrypt_workspace_blobs(const fs::path& root, const SecretBytes& key) {
  return convert_workspace_blobs(root, key, true);
}

Status decrypt_workspace_blobs(const fs::path& root, const SecretBytes& key) {
  return convert_workspace_blobs(root, key, false);
}

}  // namespace kestry::workspace
