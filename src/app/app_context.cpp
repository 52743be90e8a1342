/*
 * Assembles the application's fixed description around the embedded file table, and derives a
 * stable instance id from the data folder's path.
 */
#include "app/app_context.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

#include "kestry_version.h"

namespace kestry::app {

AppContext generate_app_context(std::span<const platform::EmbeddedFile> table) {
  AppContext context;
  context.version = kVersion;
  context.files = std::make_unique<platform::EmbeddedFiles>(table);
  return context;
}

std::string application_id_for(const std::filesystem::path& data_folder) {
  // "/a/b/" and "/a/./b" must hash alike. The clean-up is purely textual: links and relative paths
  // are not resolved.
  std::string folder = data_folder.lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(folder.data(), folder.size(), digest.data(), &length, EVP_sha256(), nullptr);
  // The "i" keeps the last part from starting with a digit, which application ids do not allow.
  std::string id = std::string(kAppIdentifier) + ".i";
  char hex[3];
  for (size_t i = 0; i < 8; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", digest[i]);
    id += hex;
  }
  return id;
}

}  // namespace kestry::app
