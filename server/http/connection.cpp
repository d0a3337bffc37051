#include "http/connection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "http/connection_server.h"
#include "http/handler_pool.h"
#include "http/request_reader.h"

namespace Redirar::Server::Http {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using TlsStream = net::ssl::stream<beast::tcp_stream>;

// What a refused connection may still send us, and for how long, before we close it.
constexpr std::size_t kLingerBytes = 8u << 20;
constexpr std::chrono::milliseconds kLingerTime{2000};
constexpr std::size_t kReadChunk = 16 * 1024;

thread_local int awaiting_pool = 0;

template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

 public:
  template <class... Args>
  Session(ConnectionServer& server, HandlerPool& handlers, std::string address, int port, Args&&... args)
      : server_(server),
        handlers_(handlers),
        stream_(std::forward<Args>(args)...),
        address_(std::move(address)),
        port_(port),
        reader_(server.limits().max_body_bytes),
        accepted_(Clock::now()) {}
  ~Session() { server_.Release(address_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Start() {
    Tcp().expires_at(accepted_ + limits().handshake);
    if constexpr (kTls) {
      stream_.async_handshake(net::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
        if (ec) return self->Close();
        self->Read();
      });
    } else {
      Read();
    }
  }

 private:
  const ConnectionLimits& limits() const { return server_.limits(); }
  beast::tcp_stream& Tcp() { return beast::get_lowest_layer(stream_); }

  void Read() {
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                              // An end, a reset, a deadline or a broken record: nothing is owed a reply.
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->Parse();
                            });
  }

  void Parse() {
    // The request's first byte starts its own deadline, in place of the idle one.
    if (!reader_.Started() && buffer_.size() > 0) Tcp().expires_after(limits().request);
    auto data = buffer_.data();
    std::size_t used = 0;
    auto step = reader_.Put(std::string_view(static_cast<const char*>(data.data()), data.size()), used);
    buffer_.consume(used);
    switch (step) {
      case RequestReader::Step::More:
        if (reader_.TakeContinue()) return Write("HTTP/1.1 100 Continue\r\n\r\n", After::Parse);
        return Read();
      case RequestReader::Step::Done:
        return Dispatch();
      case RequestReader::Step::TooLarge:
        return Write(server_.Refusal(413, "too large"), After::Linger);
      case RequestReader::Step::Bad:
        return Write(server_.Refusal(400, "bad request"), After::Linger);
    }
  }

  // A request that cannot touch the store is answered here, on the connection's own
  // thread: a trip through the handler pool and back costs more than such a route.
  // The rest runs on the pool, and its reply comes back to this thread. Either way
  // the next request is not read before this reply is written, so replies keep order.
  void Dispatch() {
    BeastRequest request = reader_.Take();
    ++requests_;
    const bool close = !request.keep_alive() || requests_ >= limits().requests_per_connection;
    if (server_.RunsInline(request)) {
      bool closed = false;
      std::string reply = server_.Answer(PlainRequest(request), address_, port_, close, closed);
      return Write(std::move(reply), close || closed ? After::Close : After::Next);
    }
    ++awaiting_pool;
    handlers_.Post([self = this->shared_from_this(), request = std::move(request), close]() {
      bool closed = false;
      std::string reply = self->server_.Answer(PlainRequest(request), self->address_, self->port_, close, closed);
      net::post(self->stream_.get_executor(), [self, reply = std::move(reply), last = close || closed]() mutable {
        --awaiting_pool;
        self->Write(std::move(reply), last ? After::Close : After::Next);
      });
    });
  }

  enum class After { Next, Parse, Close, Linger };

  void Write(std::string bytes, After after) {
    reply_ = std::move(bytes);
    Tcp().expires_after(limits().request);
    net::async_write(stream_, net::buffer(reply_),
                     [self = this->shared_from_this(), after](beast::error_code ec, std::size_t) {
                       if (ec) return self->Close();
                       switch (after) {
                         case After::Next:
                           return self->Next();
                         case After::Parse:
                           return self->Parse();
                         case After::Close:
                         case After::Linger:
                           return self->Linger();
                       }
                     });
  }

  void Next() {
    if (buffer_.size() > 0) return Parse();  // pipelined: the next request is already here
    // A kept-alive connection waits with no buffer of its own: thousands of them may wait.
    buffer_.shrink_to_fit();
    reply_ = std::string();
    Tcp().expires_after(limits().idle);
    Read();
  }

  // Stops writing and throws away what the client still sends, so that closing does
  // not reset the connection before the client has read our last reply.
  void Linger() {
    beast::error_code ignored;
    Tcp().socket().shutdown(tcp::socket::shutdown_send, ignored);
    Tcp().expires_after(std::min<std::chrono::milliseconds>(limits().request, kLingerTime));
    Drain();
  }

  void Drain() {
    buffer_.clear();
    Tcp().async_read_some(buffer_.prepare(kReadChunk),
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                            self->drained_ += n;
                            if (ec || self->drained_ > kLingerBytes) return self->Close();
                            self->Drain();
                          });
  }

  void Close() {
    beast::error_code ignored;
    Tcp().socket().shutdown(tcp::socket::shutdown_both, ignored);
    Tcp().close();
  }

  ConnectionServer& server_;
  HandlerPool& handlers_;
  Stream stream_;
  std::string address_;
  int port_;
  RequestReader reader_;
  Clock::time_point accepted_;
  beast::flat_buffer buffer_;
  std::string reply_;
  int requests_ = 0;
  std::size_t drained_ = 0;
};

}  // namespace

int AwaitingPool() { return awaiting_pool; }

void ServeConnection(ConnectionServer& server, HandlerPool& handlers, tcp::socket socket,
                     net::ssl::context* tls, std::string address, int port) {
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  auto executor = socket.get_executor();
  if (tls) {
    auto s = std::make_shared<Session<TlsStream>>(server, handlers, std::move(address), port, std::move(socket), *tls);
    net::dispatch(executor, [s] { s->Start(); });
  } else {
    auto s = std::make_shared<Session<beast::tcp_stream>>(server, handlers, std::move(address), port, std::move(socket));
    net::dispatch(executor, [s] { s->Start(); });
  }
}

}  // namespace Redirar::Server::Http
