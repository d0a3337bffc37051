/*
 * Turns a connection's bytes into whole requests with a Beast parser that is built anew for each
 * one. Put feeds the parser until the request is done, more bytes are needed or the framing fails;
 * Take may follow only a Done, as it moves the request out and rearms the reader. PlainRequest
 * then writes such a request back to text with plain framing.
 */
#include "http/request_reader.h"

#include <boost/beast/http/error.hpp>

#include <strings.h>

namespace Redirar::Server::Http {

namespace http = boost::beast::http;

RequestReader::RequestReader(std::size_t max_body) : max_body_(max_body) { Reset(); }

void RequestReader::Reset() {
  // A Beast parser reads a single message, so the next request needs a new one, and its limits
  // have to be set again.
  parser_.emplace();
  parser_->body_limit(max_body_);
  parser_->header_limit(kMaxHeaderBytes);
  // Take the body in the same call as the header when it is already here.
  parser_->eager(true);
  started_ = false;
  continue_sent_ = false;
}

RequestReader::Step RequestReader::Put(std::string_view bytes, std::size_t& used) {
  used = 0;
  if (!bytes.empty()) started_ = true;
  while (!parser_->is_done()) {
    boost::beast::error_code ec;
    std::size_t n = parser_->put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), ec);
    used += n;
    // The parser may leave part of `bytes` untaken, such as a header cut off midway; the caller
    // must offer that part again.
    if (ec == http::error::need_more) return Step::More;
    if (ec == http::error::body_limit || ec == http::error::header_limit || ec == http::error::buffer_overflow)
      return Step::TooLarge;
    if (ec) return Step::Bad;
    if (n == 0 && !parser_->is_done()) return Step::More;
  }
  return Step::Done;
}

bool RequestReader::TakeContinue() {
  if (continue_sent_ || !parser_->is_header_done() || parser_->is_done()) return false;
  const auto& req = parser_->get();
  auto expect = req[http::field::expect];
  // The value is not null-terminated, so its length is checked before the 12 characters are
  // compared.
  if (expect.size() != 12 || strncasecmp(expect.data(), "100-continue", 12) != 0) return false;
  continue_sent_ = true;
  return true;
}

BeastRequest RequestReader::Take() {
  BeastRequest r = parser_->release();
  Reset();
  return r;
}

std::string PlainRequest(const BeastRequest& request) {
  std::string out;
  out.reserve(256 + request.body().size());
  out.append(request.method_string().data(), request.method_string().size());
  out += ' ';
  out.append(request.target().data(), request.target().size());
  out += request.version() == 10 ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n";
  for (const auto& f : request) {
    auto name = f.name();
    // These four describe the old framing: a body sent as chunks "ab" and "c" leaves here whole,
    // with "Content-Length: 3".
    if (name == http::field::content_length || name == http::field::transfer_encoding ||
        name == http::field::expect || name == http::field::connection)
      continue;
    out.append(f.name_string().data(), f.name_string().size());
    out += ": ";
    out.append(f.value().data(), f.value().size());
    out += "\r\n";
  }
  // Whether the connection stays open is decided here, as the reader read it; the
  // route table knows only these two spellings.
  if (!request.keep_alive()) out += "Connection: close\r\n";
  else if (request.version() == 10) out += "Connection: Keep-Alive\r\n";
  if (!request.body().empty() || request.has_content_length() || request.chunked())
    out += "Content-Length: " + std::to_string(request.body().size()) + "\r\n";
  out += "\r\n";
  out += request.body();
  return out;
}

}  // namespace Redirar::Server::Http
