/*
 * Refills lazily: a bucket gains tokens only when its address asks or the sweep passes.
 */
#include "http/rate_limit.h"

#include <algorithm>

namespace Redirar::Server::Http {

bool RateLimiter::Allow(const std::string& address) {
  if (!enabled()) return true;
  auto now = Clock::now();
  std::lock_guard lock(mutex_);
  auto refill = [&](Bucket& b) {
    double seconds = std::chrono::duration<double>(now - b.at).count();
    // With rate 2 and burst 5, an empty bucket holds 3 tokens after 1.5 seconds and stops at 5.
    b.tokens = std::min(burst_, b.tokens + seconds * rate_);
    b.at = now;
  };
  if (now - last_sweep_ > std::chrono::seconds(60)) {
    last_sweep_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      refill(it->second);
      // A full bucket equals a new one, so forgetting it changes no answer.
      it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
    }
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) refill(b);
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace Redirar::Server::Http
