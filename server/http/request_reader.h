// The framing of requests on a connection: bytes in, whole requests out, one at a
// time and in order. The reader never reads a socket; the connection hands it what
// has arrived, from the front of its buffer, and the reader says how much of it
// belongs to the request so far. What it leaves belongs to the next request, so
// pipelined requests come out one by one.
//
// A request ends at its declared length or at its last chunk; one without either
// has no body. A body longer than the cap (declared, or counted as chunks arrive)
// and a header over kMaxHeaderBytes end the request as TooLarge; anything that is
// not HTTP/1.x framing ends it as Bad. After TooLarge or Bad the connection cannot
// tell where the next request would start, so it must close after its reply.
#pragma once

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Redirar::Server::Http {

using BeastRequest = boost::beast::http::request<boost::beast::http::string_body>;

class RequestReader {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
  enum class Step { More, Done, TooLarge, Bad };

  explicit RequestReader(std::size_t max_body);

  // Reads from the front of `bytes`; `used` is how many of them it took (the
  // caller drops those and hands the rest again with whatever arrives next).
  Step Put(std::string_view bytes, std::size_t& used);
  // Whether any byte of the current request has been taken.
  bool Started() const { return started_; }
  // The header is in, it asks for "100 Continue" and the body has not begun: the
  // client waits for our go-ahead before it sends the body. True once per request.
  bool TakeContinue();
  // The finished request (after Done); the reader starts over on the next one.
  BeastRequest Take();

 private:
  void Reset();

  std::size_t max_body_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  bool started_ = false;
  bool continue_sent_ = false;
};

// The request in the plain shape the route table parses: the same request line and
// header, the body whole with its length declared (chunk framing and a waiting
// "Expect" removed, since the body is already here).
std::string PlainRequest(const BeastRequest& request);

}  // namespace Redirar::Server::Http
