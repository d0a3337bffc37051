/*
 * Runs a loopback HTTPS server for tests, with a certificate made on the spot, and records each
 * request its handlers receive. The constructor writes the certificate and key to a new temporary
 * folder and binds a port, so both are known before Start launches the listening thread. Server
 * threads append to the record under a mutex that Seen takes as well. The destructor stops the
 * server, joins the thread and then removes the folder.
 */
#include "api/https_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace Redirar::Testing {

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The certificate is passed as both issuer and subject because it signs itself. Adding an
// extension stores a copy, so the local one is freed here.
void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A P-256 key and a certificate valid for a day, signed by itself.
std::pair<EVP_PKEY*, X509*> MakeCertificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  Check(key != nullptr, "key");
  X509* cert = X509_new();
  // Versions count from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  // The mask keeps the serial number within 31 bits and so non-negative.
  ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::random_device{}() & 0x7fffffff));
  // Starts a minute in the past, so the certificate is already valid when first used.
  X509_gmtime_adj(X509_getm_notBefore(cert), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                             0);
  X509_set_issuer_name(cert, name);
  AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // Hashes the public key, which therefore has to be set before this point.
  AddExtension(cert, NID_subject_key_identifier, "hash");
  // Signing comes last, as the signature covers all that was set above.
  Check(X509_sign(cert, key, EVP_sha256()) > 0, "signature");
  return {key, cert};
}

}  // namespace

// The certificate file serves two ends: the server presents it, and clients load it as their CA
// file.
TestCertificate WriteTestCertificate(const std::filesystem::path& folder) {
  auto [key, cert] = MakeCertificate();
  TestCertificate files{(folder / "cert.pem").string(), (folder / "key.pem").string()};
  FILE* out = std::fopen(files.certFile.c_str(), "w");
  Check(out && PEM_write_X509(out, cert), "certificate file");
  std::fclose(out);
  out = std::fopen(files.keyFile.c_str(), "w");
  // Written without a cipher, so the server can load the key without a password.
  Check(out && PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr), "key file");
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
  return files;
}

HttpsTestServer::HttpsTestServer() {
  folder_ = std::filesystem::temp_directory_path() /
            ("redirar-api-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder_);
  const TestCertificate files = WriteTestCertificate(folder_);
  caFile_ = files.certFile;
  server_ = std::make_unique<httplib::SSLServer>(files.certFile.c_str(), files.keyFile.c_str());
  Check(server_->is_valid(), "server");
  // Small replies would otherwise wait out the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  // Lets a long run of requests stay on one connection.
  server_->set_keep_alive_max_count(1000);
  // Tests stop the server while the client still holds its connection: do not wait long for it.
  server_->set_keep_alive_timeout(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  Check(port_ > 0, "port");
}

// Returns only once the server is running, so a test may send its first request straight away.
void HttpsTestServer::Start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsTestServer::~HttpsTestServer() {
  server_->stop();
  // Not joinable if Start was never called.
  if (thread_.joinable()) thread_.join();
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(folder_, ec);
}

void HttpsTestServer::On(const std::string& method, const std::string& pattern, httplib::Server::Handler handler) {
  // Records before handling, so a request is already listed when its client sees the reply.
  auto recorded = [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    {
      SeenRequest seen{request.method, request.target, request.get_header_value("Authorization"),
                       request.get_header_value("Content-Type"), request.body,
                       request.has_header("X-Player-Key") ? request.get_header_value("X-Player-Key") : "(none)"};
      // Held only for the append; the handler runs unlocked, so a slow one does not block Seen or
      // other requests.
      std::lock_guard lock(mutex_);
      seen_.push_back(std::move(seen));
    }
    handler(request, response);
  };
  if (method == "GET")
    server_->Get(pattern, recorded);
  else if (method == "POST")
    server_->Post(pattern, recorded);
  else if (method == "DELETE")
    server_->Delete(pattern, recorded);
  else
    throw std::invalid_argument("no such method: " + method);
}

std::vector<SeenRequest> HttpsTestServer::Seen() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, which stays stable while requests keep arriving.
  return seen_;
}

// Binding to port 0 makes the system pick a free port; once the socket is closed, nothing of ours
// listens there.
int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace Redirar::Testing
