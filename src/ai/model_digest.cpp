/*
 * Hashes a file block by block and compares the digest with the expected one. match_model_digest
 * stands apart so that a digest computed while downloading is judged by the same rule without
 * reading the file again.
 */
#include "ai/model_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "common/sha256.h"
#include "common/unicode.h"
#include "common/unique_fd.h"

namespace kestry::ai {
namespace {

constexpr std::size_t kBlock = 4 * 1024 * 1024;

// Folds A-Z only and does not depend on the locale.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Reads errno, so it must run before another call can change it.
std::string os_error_text() {
  return describe_os_error(std::error_code(errno, std::system_category()));
}

}  // namespace

Result<std::string> verify_model_sha256(const std::filesystem::path& path,
                                        const std::string& expected,
                                        const std::atomic<bool>& cancel) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid())
    return fail("Failed to open model file for SHA-256 verification: " + os_error_text());
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  Sha256Stream hash;
  std::vector<char> block(kBlock);
  while (true) {
    if (cancel.load()) return fail(kCancelledDuringVerification);
    const ssize_t got = ::read(fd.get(), block.data(), block.size());
    if (got < 0) {
      // A signal interrupted the read before it delivered data; the loop tries again, after
      // another look at `cancel`.
      if (errno == EINTR) continue;
      return fail("Failed while reading model file for checksum verification: " + os_error_text());
    }
    if (got == 0) break;
    hash.add(std::string_view(block.data(), static_cast<std::size_t>(got)));
  }
  return match_model_digest(hash.finish_hex(), expected);
}

Result<std::string> match_model_digest(std::string digest, const std::string& expected) {
  if (!equal_ascii_case(digest, trim_unicode_view(expected))) {
    // The text quotes `expected` as given, surrounding spaces included.
    return fail("SHA-256 checksum mismatch: expected " + expected + ", got " + digest + ".");
  }
  return digest;
}

bool stored_checksum_matches(const std::optional<std::string>& stored, const ModelSpec& entry) {
  // No stored digest means no match, and final_file_complete then hashes the file itself.
  return stored && equal_ascii_case(*stored, entry.sha256);
}

}  // namespace kestry::ai
