/*
 * Wires the HTTP server together: the constructor installs the checks, error replies and routes,
 * and Run then listens and serves until Stop. A request passes the pre-routing handler, then its
 * route, then Log, and the three share what they know of it through CurrentRequest(). Requests
 * turned down before routing reach Log through the refusal callback instead. The maintenance state
 * is cached under a mutex, so most of the checks cost no store read.
 */
#include "http/app_server.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "http/inline_routes.h"
#include "http/request_context.h"
#include "http/routes.h"

namespace Redirar::Server::Http {
namespace {

ConnectionLimits Limits(const Settings& s) {
  ConnectionLimits limits;
  // Settings hold seconds with fractions, so 0.25 becomes 250 ms; anything below a millisecond is
  // cut off.
  auto ms = [](double seconds) { return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000)); };
  limits.handshake = ms(s.handshake_timeout);
  limits.idle = ms(s.idle_timeout);
  limits.request = ms(s.request_timeout);
  limits.per_address = s.max_connections_per_address;
  limits.total = s.max_connections;
  limits.workers = s.threads;
  limits.max_body_bytes = s.max_body_bytes;
  return limits;
}

// The types httplib gzips for a client that asks, so the ones whose bytes vary with
// Accept-Encoding; a cache in between must keep the two apart.
bool Compressible(const std::string& type) {
  // Matches by prefix, so "text/html; charset=utf-8" counts. An event stream also begins with
  // "text/" but is answered with false.
  for (const char* t : {"text/", "application/json", "application/javascript", "application/xml",
                        "application/xhtml+xml", "image/svg+xml"})
    if (type.rfind(t, 0) == 0) return type.rfind("text/event-stream", 0) != 0;
  return false;
}

}  // namespace

// Settings, game and store are held or captured by reference and must outlive this object. The
// server is declared last, so it is built after the members its callbacks use and destroyed before
// them.
AppServer::AppServer(const Settings& settings, Domain::Game& game, Store::Store& store)
    : settings_(settings),
      store_(store),
      auth_(settings.api_user, settings.api_password),
      limiter_(settings.rate_limit, settings.rate_burst),
      pages_(settings.web_pages ? std::make_unique<Web::BoardPages>(
                                      game, store, Web::PageOptions{settings.content, settings.web_cache_seconds})
                                : nullptr),
      server_(std::make_unique<ConnectionServer>(
          settings.insecure_http ? nullptr : MakeTlsContext(settings.tls_cert, settings.tls_key), Limits(settings),
          [this](const char* route, httplib::Response& res) {
            // The pre-routing handler has not run for such a request, so the context is reset
            // here. Its start stays unset, which Log reports as 0 ms.
            CurrentRequest() = RequestContext{};
            CurrentRequest().route = route;
            res.set_content(ErrorBody(res.status == 413 ? "request body too large" : "bad request"),
                            "application/json");
            Log(res.status);
          })) {
  auto& s = *server_;
  // Decides whether a request is answered on its connection's thread, which a store read would
  // hold up for other connections. That is why it asks MaintenanceKnown and not InMaintenance,
  // which may read the store.
  s.set_runs_inline([this](const BeastRequest& req) {
    const auto target = req.target();
    const auto authorization = req[boost::beast::http::field::authorization];
    return AnsweredWithoutStore(
        std::string_view(target.data(), target.size()),
        InlineFacts{pages_ != nullptr, auth_.Check(std::string_view(authorization.data(), authorization.size())),
                    MaintenanceKnown()});
  });
  s.set_payload_max_length(settings.max_body_bytes);
  // Only what the Keep-Alive reply header tells the client; ConnectionServer enforces them.
  s.set_keep_alive_max_count(static_cast<std::size_t>(ConnectionLimits{}.requests_per_connection));
  // Rounded up, as the header counts whole seconds: an idle timeout of 0.5 s is announced as 1 and
  // not as 0.
  s.set_keep_alive_timeout(static_cast<time_t>(std::ceil(settings.idle_timeout)));
  // The order of these checks matters. /healthz leaves first, so probes are neither limited nor
  // asked for credentials. The limiter comes before the password check, so wrong guesses use up
  // the address's allowance too. Maintenance is last because it may read the store. Unhandled lets
  // the request go on to its route.
  s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    CurrentRequest() = RequestContext{};
    CurrentRequest().start = std::chrono::steady_clock::now();
    if (req.path == "/healthz") {
      CurrentRequest().route = "GET /healthz";
      return httplib::Server::HandlerResponse::Unhandled;
    }
    // With the pages switched off this is false for every path, so their addresses need
    // credentials like the rest.
    const bool page = pages_ && Web::BoardPages::IsPublicPath(req.path);
    if (!limiter_.Allow(req.remote_addr)) {
      CurrentRequest().route = "limited";
      res.status = 429;
      res.set_header("Retry-After", "1");
      if (page)
        res.set_content(Web::ErrorPage(429, "Too many requests. Please wait a moment."), "text/html; charset=utf-8");
      else
        res.set_content(ErrorBody("too many requests from this address"), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!page && !auth_.Check(req.get_header_value("Authorization"))) {
      CurrentRequest().route = "unauthorized";
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"redirar\"");
      res.set_content(ErrorBody("wrong or missing credentials"), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    // /metrics stays readable during maintenance, though it has passed the limit and the password
    // check by now. Testing the path first also spares it the store read.
    if (req.path != "/metrics" && InMaintenance()) {
      CurrentRequest().route = "maintenance";
      res.status = 503;
      if (page)
        res.set_content(Web::ErrorPage(503, "The leaderboards are closed for maintenance."), "text/html; charset=utf-8");
      else
        res.set_content(ErrorBody("the server is in maintenance"), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // A body is already there when a route or the pre-routing handler has explained the error, and
    // it is kept. Only the bare errors get a text here.
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    std::string reason = res.status == 413   ? "request body too large"
                         : res.status == 404 ? "no such endpoint"
                         : res.status == 405 ? "method not allowed"
                                             : "bad request";
    res.set_content(ErrorBody(reason), "application/json");
    return httplib::Server::HandlerResponse::Handled;
  }));
  // The exception itself is ignored, so its text does not reach the client.
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content(ErrorBody("internal error"), "application/json");
  });
  s.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.has_header("Vary") && Compressible(res.get_header_value("Content-Type")))
      res.set_header("Vary", "Accept-Encoding");
  });
  s.set_logger([this](const httplib::Request&, const httplib::Response& res) { Log(res.status); });
  s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
    CurrentRequest().route = "GET /metrics";
    res.set_content(metrics_.Text(), "text/plain; version=0.0.4");
  });
  s.Get("/healthz", [&store](const httplib::Request&, httplib::Response& res) {
    bool ok = store.Healthy();
    // Marks the failure for Log, which counts it among the store errors in the metrics.
    if (!ok) CurrentRequest().store_error = true;
    res.status = ok ? 200 : 503;
    res.set_content(ok ? R"({"status":"ok"})" : ErrorBody("store does not answer"), "application/json");
  });
  AddRoutes(s, game, RouteOptions{settings.accept_keyless, settings.fail_uploads_while});
  // The pages report their route and any store trouble through this callback, which writes both
  // into the request's context.
  if (pages_)
    pages_->AddRoutes(s, [](const char* route, bool store_error) {
      CurrentRequest().route = route;
      if (store_error) CurrentRequest().store_error = true;
    });
}

void AppServer::Log(int status) {
  // The route, never the path or the query (they carry device and games-service
  // ids); no header (the credentials) and no body (saves, ghosts, receipts).
  RequestContext& c = CurrentRequest();
  // A start still at the clock's zero was never set; subtracting it would report the clock's whole
  // running time as the request's duration.
  double seconds = c.start == std::chrono::steady_clock::time_point{}
                       ? 0.0
                       : std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
  metrics_.Observe(c.route, status, seconds);
  if (c.store_error) metrics_.StoreError();
  // Doubled braces are fmt's way of writing literal ones. A request of 0.0123 s is logged as 12.30
  // ms.
  spdlog::info(R"({{"route":"{}","code":{},"ms":{:.2f},"player":{}}})", c.route, status, seconds * 1000, c.player);
  // Cleared so that the next request on this thread does not inherit the player or the store
  // error.
  c = RequestContext{};
}

// Goes by the age of the last read alone. At 400 ms it says yes, leaving 600 ms before the next
// read is due; at 700 ms it says no, although InMaintenance would still answer from its cache.
bool AppServer::MaintenanceKnown() {
  if (settings_.maintenance) return true;
  std::lock_guard lock(maintenance_mutex_);
  // Half the refresh period: the check that follows, a moment later, must not find it due.
  return std::chrono::steady_clock::now() - maintenance_read_ < std::chrono::milliseconds(500);
}

// The setting in the configuration wins and needs no store. Otherwise the lock is held during the
// read, so one thread refreshes the value while the others wait for it.
bool AppServer::InMaintenance() {
  if (settings_.maintenance) return true;
  std::lock_guard lock(maintenance_mutex_);
  auto now = std::chrono::steady_clock::now();
  if (now - maintenance_read_ >= std::chrono::seconds(1)) {
    // Stamped before the read, so a failing store is tried once a second and not again by each
    // request.
    maintenance_read_ = now;
    try {
      std::optional<std::string> value;
      store_.Read([&](Store::StoreTx& tx) { value = tx.Setting("maintenance"); });
      // A missing setting compares unequal to "on", so it means no maintenance.
      maintenance_ = value == "on";
    } catch (const Store::StoreError& e) {
      // Keep the last known state; the request itself will meet the store's trouble.
      spdlog::warn("cannot read the maintenance switch: {}", e.what());
    }
  }
  return maintenance_;
}

// bind_host, when set, replaces the host part of the listen address; the port stays. Listen
// returns an empty string on success. The server's Run then blocks, so true comes back only after
// serving has ended.
bool AppServer::Run() {
  const std::string host = settings_.bind_host.empty() ? settings_.host() : settings_.bind_host;
  if (std::string error = server_->Listen(host, settings_.port(), settings_.reuse_port); !error.empty()) {
    // Usually another process holds the port; say so rather than leave the operator guessing.
    spdlog::error("cannot listen on {}: {}", settings_.listen, error);
    return false;
  }
  spdlog::info("serving {} on {}", settings_.insecure_http ? "http" : "https", settings_.listen);
  server_->Run();
  return true;
}

// Has to come from another thread or a callback, since the one in Run is busy serving.
void AppServer::Stop() { server_->Stop(); }

}  // namespace Redirar::Server::Http
