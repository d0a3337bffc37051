// One accepted connection's life on its I/O thread: handshake, requests read by
// RequestReader, answers on its own thread or from the handler pool, replies written
// in order, and the
// deadlines and refusals ConnectionServer describes.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <string>

namespace Redirar::Server::Http {

class ConnectionServer;
class HandlerPool;

// How many requests of the calling I/O thread's connections wait for their reply
// from the handler pool.
int AwaitingPool();

// Serves `socket` (already counted in by Admit, out again when it closes); `tls`
// is null for plain HTTP. The connection keeps itself alive through its own steps.
void ServeConnection(ConnectionServer& server, HandlerPool& handlers, boost::asio::ip::tcp::socket socket,
                     boost::asio::ssl::context* tls, std::string address, int port);

}  // namespace Redirar::Server::Http
