#include "http/app_server.h"

#include <spdlog/spdlog.h>

#include <chrono>

#include "http/routes.h"

namespace Redirar::Server::Http {
namespace {

std::unique_ptr<httplib::Server> MakeServer(const Settings& s) {
  if (s.insecure_http) return std::make_unique<httplib::Server>();
  auto tls = std::make_unique<httplib::SSLServer>(s.tls_cert.c_str(), s.tls_key.c_str());
  if (!tls->is_valid()) throw std::runtime_error("cannot load the TLS certificate or key");
  return tls;
}

}  // namespace

AppServer::AppServer(const Settings& settings, Domain::Game& game, Store::Store& store)
    : settings_(settings), auth_(settings.api_user, settings.api_password), server_(MakeServer(settings)) {
  auto& s = *server_;
  int threads = settings.threads;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  s.set_payload_max_length(settings.max_body_bytes);
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/healthz") return httplib::Server::HandlerResponse::Unhandled;
    if (!auth_.Check(req.get_header_value("Authorization"))) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"redirar\"");
      res.set_content(ErrorBody("wrong or missing credentials"), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string reason = res.status == 413   ? "request body too large"
                         : res.status == 404 ? "no such endpoint"
                         : res.status == 405 ? "method not allowed"
                                             : "bad request";
    res.set_content(ErrorBody(reason), "application/json");
    return httplib::Server::HandlerResponse::Handled;
  }));
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(ErrorBody("internal error"), "application/json");
  });
  s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    // Path only: bodies and headers carry saves, ghosts and the credentials.
    spdlog::info("{} {} {}", req.method, req.path, res.status);
  });
  s.Get("/healthz", [&store](const httplib::Request&, httplib::Response& res) {
    bool ok = store.Healthy();
    res.status = ok ? 200 : 503;
    res.set_content(ok ? R"({"status":"ok"})" : ErrorBody("store does not answer"), "application/json");
  });
  AddRoutes(s, game);
}

bool AppServer::Run() {
  if (!server_->bind_to_port(settings_.host(), settings_.port())) {
    spdlog::error("cannot listen on {}", settings_.listen);
    return false;
  }
  spdlog::info("serving {} on {}", settings_.insecure_http ? "http" : "https", settings_.listen);
  return server_->listen_after_bind();
}

void AppServer::Stop() { server_->stop(); }

}  // namespace Redirar::Server::Http
