#pragma once
// What became of a request to the game server, in the terms every caller tells apart.
// Status codes are read here and nowhere else in the game. A request ends one way of four:
//
//   Ok           the server did it (any 2xx; `created` for 201, something made now rather
//                than found done already). When the caller reads a reply record, Ok
//                also means the record is there.
//   Refused      the server understood and said no (a 4xx): `refusal` says why in the
//                game's terms, `reason` in the server's words ("not enough coins").
//   Unreachable  no usable answer: no connection, a TLS failure, a reply cut off, the
//                server failing (5xx; `maintenance` for its 503), or too busy or too
//                slow to take it now (429, 408), or a success whose record is unreadable.
//                Asking again later may go through.
//   Offline      no server is configured, so nothing was sent.
//
// `code` and `body` stay as they came (599, the client's own code, when no status could
// be read), for logs and analytics reports; nobody decides anything on them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "api/json_record.h"

namespace Redirar {

enum class ApiOutcome { Ok, Refused, Unreachable, Offline };

// Why the server refused, as its codes say it for every endpoint.
enum class Refusal {
  None,
  NoSuchAccount,   // 400: the look-ups find no account (and any request the server cannot read)
  NotEnoughCoins,  // 402
  Taken,           // 409: the nickname, or the games-service id, belongs to another account
  NotEnoughFuel,   // 412
  LimitReached,    // 422: a claim limit, a full tank, a refused purchase, a closed room window
  Other,           // any other 4xx: credentials, a player key, nothing of that id, too large
};

struct Response {
  std::int32_t code = 0;
  std::string body;
  ApiOutcome outcome = ApiOutcome::Unreachable;
  Refusal refusal = Refusal::None;
  bool created = false;
  bool maintenance = false;
  std::string reason;  // Refused: the server's words; Unreachable and Offline: what went wrong

  bool ok() const { return outcome == ApiOutcome::Ok; }
};

// A response with the reply record the caller reads, present exactly when ok().
template <class T>
struct Reply : Response {
  std::optional<T> value;

  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
};

// The one classification: a finished request's code (the reply's status, or
// kNoStatusCode or 0 when none came) and its body (the reply text, or the transport's
// error text when no reply came).
Response Classify(std::int32_t code, std::string body);
// A request that was never sent because no server is configured; `why` names what is missing.
Response OfflineResponse(std::string why);
// The server's words in a reply: its "error" text, or the body itself when it gave none.
std::string ReasonOf(const std::string& body);

// Reads T out of an ok response; a body that is not T turns it into Unreachable, so a
// caller that sees Ok always has its record. `wrappedIn` names the list field of a
// record whose reply is a bare JSON array ("items", "times").
template <Json::Record T>
Reply<T> ReadReply(Response response, const char* wrappedIn = nullptr) {
  Reply<T> reply;
  static_cast<Response&>(reply) = std::move(response);
  if (!reply.ok()) return reply;
  std::string error;
  reply.value = wrappedIn ? Json::ReadWrapped<T>(wrappedIn, reply.body, &error) : Json::Read<T>(reply.body, &error);
  if (!reply.value) {
    reply.outcome = ApiOutcome::Unreachable;
    reply.created = false;
    reply.reason = "the reply could not be read: " + error;
  }
  return reply;
}

}  // namespace Redirar
