// Counters for /metrics in the Prometheus text format: requests by route and
// status code, a latency histogram per route, and store failures.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Redirar::Server::Http {

class Metrics {
 public:
  void Observe(const std::string& route, int code, double seconds);
  void StoreError() { store_errors_.fetch_add(1, std::memory_order_relaxed); }
  std::string Text() const;

  static constexpr std::array<double, 11> kBuckets{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};

 private:
  struct Histogram {
    std::array<std::uint64_t, kBuckets.size()> buckets{};
    double sum = 0;
    std::uint64_t count = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::uint64_t> requests_;
  std::map<std::string, Histogram> latency_;
  std::atomic<std::uint64_t> store_errors_{0};
};

}  // namespace Redirar::Server::Http
