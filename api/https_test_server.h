#pragma once
// A small HTTPS server on a loopback port for the client's tests. At start it makes a
// fresh key and a self-signed certificate for 127.0.0.1 and localhost and writes the
// certificate to a temporary file, which the client trusts as its CA file.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace Redirar::Testing {

struct SeenRequest {
  std::string method;
  std::string path;  // as sent, query included
  std::string authorization;
  std::string contentType;
  std::string body;
  std::string playerKey;  // "(none)" when the header was not sent
};

class HttpsTestServer {
 public:
  HttpsTestServer();
  ~HttpsTestServer();

  // Adds a handler for "GET", "POST" or "DELETE" on a path pattern; every request it
  // serves is recorded before the handler runs. Handlers are added before Start().
  void On(const std::string& method, const std::string& pattern, httplib::Server::Handler handler);
  // Begins serving on the bound port.
  void Start();
  int port() const { return port_; }
  const std::string& caFile() const { return caFile_; }
  std::vector<SeenRequest> Seen() const;

 private:
  std::filesystem::path folder_;
  std::string caFile_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// A loopback port that nothing listens on (bound and closed again).
int UnusedPort();

// Writes a fresh key and a self-signed certificate for 127.0.0.1 and localhost into
// `folder` as key.pem and cert.pem; the certificate is also the CA file to trust.
struct TestCertificate {
  std::string certFile;
  std::string keyFile;
};
TestCertificate WriteTestCertificate(const std::filesystem::path& folder);

}  // namespace Redirar::Testing
