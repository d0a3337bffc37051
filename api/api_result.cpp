#include "api/api_result.h"

#include <nlohmann/json.hpp>

#include "api/status_line.h"

namespace Redirar {

namespace {

Refusal RefusalOf(std::int32_t code) {
  switch (code) {
    case 400: return Refusal::NoSuchAccount;
    case 402: return Refusal::NotEnoughCoins;
    case 409: return Refusal::Taken;
    case 412: return Refusal::NotEnoughFuel;
    case 422: return Refusal::LimitReached;
    default: return Refusal::Other;
  }
}

// A server too busy (429) or a request it gave up waiting for (408) is no answer to the
// request itself: the same request may go through later, so nobody must drop it as refused.
bool AskLater(std::int32_t code) { return code == 408 || code == 429; }

}  // namespace

std::string ReasonOf(const std::string& body) {
  const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_string()) return j["error"].get<std::string>();
  return body;
}

Response Classify(std::int32_t code, std::string body) {
  Response r;
  r.code = code;
  r.body = std::move(body);
  if (code >= 200 && code < 300) {
    r.outcome = ApiOutcome::Ok;
    r.created = code == 201;
    return r;
  }
  r.reason = ReasonOf(r.body);
  if (code >= 400 && code < 500 && !AskLater(code)) {
    r.outcome = ApiOutcome::Refused;
    r.refusal = RefusalOf(code);
    return r;
  }
  // Everything else had no usable answer: no reply at all (0, or the client's 599), a
  // server failing (5xx), a status line we cannot read, or a 1xx or 3xx as the final
  // reply (redirects are never followed, so the Authorization header stays put).
  r.outcome = ApiOutcome::Unreachable;
  r.maintenance = code == 503;
  return r;
}

Response OfflineResponse(std::string why) {
  Response r;
  r.code = kNoStatusCode;
  r.body = why;
  r.outcome = ApiOutcome::Offline;
  r.reason = std::move(why);
  return r;
}

}  // namespace Redirar
