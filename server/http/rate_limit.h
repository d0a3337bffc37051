// A token bucket per client address: `rate` requests a second on average,
// `burst` at once. Addresses that have been quiet long enough to refill are
// forgotten, so the table stays as small as the set of busy clients.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Redirar::Server::Http {

class RateLimiter {
 public:
  RateLimiter(double rate, int burst) : rate_(rate), burst_(burst) {}
  bool enabled() const { return rate_ > 0; }
  // Takes one token for the address; false when it has none left.
  bool Allow(const std::string& address);

 private:
  using Clock = std::chrono::steady_clock;
  struct Bucket {
    double tokens = 0;
    Clock::time_point at;
  };
  double rate_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point last_sweep_ = Clock::now();
};

}  // namespace Redirar::Server::Http
