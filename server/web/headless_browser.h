// Headless Chromium for the page tests: a screenshot of one address, or a page driven
// over the DevTools protocol on a pipe (no port, no other site), so a test can click
// and read the page the way a visitor's browser shows it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Redirar::Server::Web {

// Flags every run gets: no first-run work, nothing fetched in the background, a
// profile of its own; the test servers' own certificate is accepted.
std::vector<std::string> ChromiumFlags(const std::filesystem::path& profile);

class HeadlessBrowser {
 public:
  // Starts Chromium on a blank tab; throws std::runtime_error when it cannot.
  explicit HeadlessBrowser(const std::filesystem::path& profile);
  ~HeadlessBrowser();
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  void Navigate(const std::string& url);
  // The value of a JavaScript expression in the page (promises awaited).
  nlohmann::json Evaluate(const std::string& expression);
  // Evaluates `condition` until it is true; false when `limit` passes first.
  bool WaitFor(const std::string& condition, std::chrono::milliseconds limit = std::chrono::seconds(15));

 private:
  nlohmann::json Call(const std::string& method, const nlohmann::json& params, bool inPage = true);

  pid_t pid_ = 0;
  int to_ = -1, from_ = -1;
  std::string buffer_;
  int next_ = 0;
  std::string session_;
  std::filesystem::path profile_;
};

}  // namespace Redirar::Server::Web
