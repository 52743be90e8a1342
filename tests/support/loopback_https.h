// An HTTPS server on 127.0.0.1 for download tests, with a certificate made when the test runs
// for the names it is told (names under ".localhost", which the client resolves to loopback
// itself, so no test asks a resolver). Every request is logged; the test's handler answers.
#pragma once

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace kestry::test {

// A self-signed certificate naming `names` (DNS entries, wildcards allowed below a second
// level) and its key, written as PEM files into `folder`.
inline void write_test_certificate(const std::vector<std::string>& names,
                                   const std::filesystem::path& cert_file,
                                   const std::filesystem::path& key_file) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  if (!key || !cert) std::abort();
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Kestry test"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), subject);
  std::string alt;
  for (const auto& name : names) alt += (alt.empty() ? "DNS:" : ",DNS:") + name;
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
  for (const auto& [nid, value] : std::vector<std::pair<int, std::string>>{
           {NID_subject_alt_name, alt}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr) std::abort();
    X509_add_ext(cert.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) std::abort();
  FILE* out = std::fopen(cert_file.c_str(), "w");
  PEM_write_X509(out, cert.get());
  std::fclose(out);
  out = std::fopen(key_file.c_str(), "w");
  PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
}

struct LoggedRequest {
  std::string host;  // the Host header
  std::string path;
  std::string range;  // the Range header, empty when none
};

class LoopbackHttpsServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit LoopbackHttpsServer(const std::vector<std::string>& names)
      : cert_file_(folder_.path() / "cert.pem"), key_file_(folder_.path() / "key.pem") {
    write_test_certificate(names, cert_file_, key_file_);
    server_ = std::make_unique<httplib::SSLServer>(cert_file_.c_str(), key_file_.c_str());
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        log_.push_back(
            {request.get_header_value("Host"), request.path, request.get_header_value("Range")});
        handler = handler_;
      }
      if (handler) handler(request, response);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) std::abort();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackHttpsServer() {
    server_->stop();
    thread_.join();
  }

  void answer(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  std::vector<LoggedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  int port() const { return port_; }
  // The certificate, for the client's trust.
  const std::filesystem::path& ca_file() const { return cert_file_; }

  // A body sent in pieces without a length, so that the server adds nothing of its own (no
  // range handling, no compression).
  static void stream(httplib::Response& response, int status, std::string body,
                     std::size_t piece = 16384) {
    response.status = status;
    auto shared = std::make_shared<std::string>(std::move(body));
    response.set_chunked_content_provider(
        "application/octet-stream", [shared, piece](size_t offset, httplib::DataSink& sink) {
          if (offset >= shared->size()) {
            sink.done();
            return true;
          }
          const auto length = std::min(piece, shared->size() - offset);
          return sink.write(shared->data() + offset, length);
        });
  }

 private:
  TempDir folder_{"kestry-https"};
  std::filesystem::path cert_file_;
  std::filesystem::path key_file_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<LoggedRequest> log_;
};

}  // namespace kestry::test
