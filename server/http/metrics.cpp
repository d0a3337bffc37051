/*
 * Collects counts under one mutex as requests finish and renders them as text on demand. Store
 * failures use a separate atomic counter, so recording one never waits for a rendering. The
 * per-thread request context also lives here.
 */
#include "http/metrics.h"

#include <fmt/format.h>

#include "http/request_context.h"

namespace Redirar::Server::Http {

RequestContext& CurrentRequest() {
  // Lives as long as the thread, so values from one request remain until the next one overwrites
  // them.
  thread_local RequestContext context;
  return context;
}

void Metrics::Observe(const std::string& route, int code, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, code}];
  Histogram& h = latency_[route];
  // Buckets are cumulative, as the Prometheus format requires: 0.03 s raises the 0.05 bucket and
  // the seven above it. A request slower than 10 s raises none and shows only in the count.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++h.buckets[i];
  h.sum += seconds;
  ++h.count;
}

std::string Metrics::Text() const {
  // Route names are the server's own fixed texts, so they need no escaping.
  std::string out;
  // Held for both maps, so the request counts and the histograms come from the same moment.
  std::lock_guard lock(mutex_);
  out += "# HELP redirar_requests_total Requests answered, by route and status code.\n"
         "# TYPE redirar_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    out += fmt::format("redirar_requests_total{{route=\"{}\",code=\"{}\"}} {}\n", key.first, key.second, n);
  out += "# HELP redirar_request_duration_seconds Time from routing to reply, by route.\n"
         "# TYPE redirar_request_duration_seconds histogram\n";
  for (const auto& [route, h] : latency_) {
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
      out += fmt::format("redirar_request_duration_seconds_bucket{{route=\"{}\",le=\"{}\"}} {}\n", route, kBuckets[i],
                         h.buckets[i]);
    out += fmt::format("redirar_request_duration_seconds_bucket{{route=\"{}\",le=\"+Inf\"}} {}\n", route, h.count);
    out += fmt::format("redirar_request_duration_seconds_sum{{route=\"{}\"}} {}\n", route, h.sum);
    out += fmt::format("redirar_request_duration_seconds_count{{route=\"{}\"}} {}\n", route, h.count);
  }
  out += "# HELP redirar_store_errors_total Requests that failed because the store failed.\n"
         "# TYPE redirar_store_errors_total counter\n";
  out += fmt::format("redirar_store_errors_total {}\n", store_errors_.load());
  return out;
}

}  // namespace Redirar::Server::Http
