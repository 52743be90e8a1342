// A release signer for update tests: an Ed25519 key made when the test runs, and manifests
// whose package entries it signs the way scripts/sign-release does.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/base64.h"
#include "common/json.h"
#include "common/sha256.h"
#include "net/update/release_signature.h"

namespace kestry::test {

class ReleaseSigner {
 public:
  ReleaseSigner() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
    if (!key_) std::abort();
  }

  // 32 bytes in Base64, as the program's setting holds it.
  std::string public_key() const {
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key_.get(), raw, &length) != 1) std::abort();
    return encode_base64(std::string(reinterpret_cast<char*>(raw), length));
  }

  std::string sign(const std::string& text) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    unsigned char signature[64];
    size_t length = sizeof signature;
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &length,
                       reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
      std::abort();
    }
    return encode_base64(std::string(reinterpret_cast<char*>(signature), length));
  }

  // A manifest offering `version` with `package` at `url` for linux-x86_64, its entry signed
  // for `signed_version` (the same unless a test replays an older signature).
  Json manifest(const std::string& version, const std::string& package, const std::string& url,
                const std::string& signed_version = "") const {
    const std::string digest = sha256_hex(package);
    const std::string text = net::signed_release_text(
        signed_version.empty() ? version : signed_version, "linux-x86_64", package.size(), digest);
    Json entry = Json::object();
    entry["url"] = url;
    entry["size"] = package.size();
    entry["sha256"] = digest;
    entry["signature"] = sign(text);
    Json out = Json::object();
    out["version"] = version;
    out["platforms"]["linux-x86_64"] = entry;
    return out;
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

}  // namespace kestry::test
