#include "http/settings.h"

#include <arpa/inet.h>

#include <fstream>
#include <sstream>

namespace Redirar::Server::Http {

std::string Settings::host() const {
  if (!listen.empty() && listen.front() == '[') return listen.substr(1, listen.find(']') - 1);
  return listen.substr(0, listen.rfind(':'));
}

int Settings::port() const {
  auto at = listen.rfind(':');
  if (at == std::string::npos) return -1;
  try {
    std::size_t used = 0;
    int p = std::stoi(listen.substr(at + 1), &used);
    return used == listen.size() - at - 1 && p > 0 && p < 65536 ? p : -1;
  } catch (const std::exception&) {
    return -1;
  }
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

void AddOptions(CLI::App& app, Settings& s) {
  app.set_config("--config", "", "Read settings from this file (key = value)");
  auto opt = [&](const char* name, auto& value, const char* help, const char* env) {
    return app.add_option(name, value, help)->envname(env)->capture_default_str();
  };
  opt("--listen", s.listen, "HOST:PORT to listen on", "REDIRAR_SERVER_LISTEN");
  opt("--store", s.store, "sqlite:PATH or postgresql://...", "REDIRAR_SERVER_STORE");
  opt("--tls-cert", s.tls_cert, "TLS certificate chain (PEM)", "REDIRAR_SERVER_TLS_CERT");
  opt("--tls-key", s.tls_key, "TLS private key (PEM)", "REDIRAR_SERVER_TLS_KEY");
  opt("--api-user", s.api_user, "HTTP Basic user name the game sends", "REDIRAR_SERVER_API_USER");
  opt("--api-password-file", s.api_password_file, "File holding the HTTP Basic password",
      "REDIRAR_SERVER_API_PASSWORD_FILE");
  opt("--game-version", s.game_version, "Current game version text", "REDIRAR_SERVER_GAME_VERSION");
  opt("--content", s.content, "Content directory holding catalogue/", "REDIRAR_SERVER_CONTENT");
  app.add_flag("--insecure-http", s.insecure_http, "Plain HTTP (loopback addresses only)")
      ->envname("REDIRAR_SERVER_INSECURE_HTTP");
  opt("--max-body-bytes", s.max_body_bytes, "Largest request body accepted", "REDIRAR_SERVER_MAX_BODY_BYTES");
  opt("--threads", s.threads, "Request threads", "REDIRAR_SERVER_THREADS")->check(CLI::Range(1, 256));
  opt("--store-connections", s.store_connections, "Database connections", "REDIRAR_SERVER_STORE_CONNECTIONS")
      ->check(CLI::Range(1, 256));
  auto& i = s.intro;
  opt("--fuel-init", i.fuel_init, "Intro: fuel_init", "REDIRAR_SERVER_FUEL_INIT")->group("Intro values");
  opt("--fuel-capacity", i.fuel_capacity, "Intro: fuel_capacity", "REDIRAR_SERVER_FUEL_CAPACITY")->group("Intro values");
  opt("--fuel-amount", i.fuel_amount, "Intro: fuel_amount", "REDIRAR_SERVER_FUEL_AMOUNT")->group("Intro values");
  opt("--fuel-entry-fee", i.fuel_entry_fee, "Intro: fuel_entry_fee", "REDIRAR_SERVER_FUEL_ENTRY_FEE")->group("Intro values");
  opt("--fuel-consumption-rate", i.fuel_consumption_rate, "Intro: fuel_consumption_rate",
      "REDIRAR_SERVER_FUEL_CONSUMPTION_RATE")->group("Intro values");
  opt("--fuel-free-amount", i.fuel_free_amount, "Intro: fuel_free_amount", "REDIRAR_SERVER_FUEL_FREE_AMOUNT")->group("Intro values");
  opt("--fuel-rewarded-amount", i.fuel_rewarded_amount, "Intro: fuel_rewarded_amount",
      "REDIRAR_SERVER_FUEL_REWARDED_AMOUNT")->group("Intro values");
  opt("--free-coins-amount", i.free_coins_amount, "Intro: free_coins_amount", "REDIRAR_SERVER_FREE_COINS_AMOUNT")->group("Intro values");
  opt("--sales-duration", i.sales_duration, "Intro: sales_duration", "REDIRAR_SERVER_SALES_DURATION")->group("Intro values");
  opt("--sales-after", i.sales_after, "Intro: sales_after", "REDIRAR_SERVER_SALES_AFTER")->group("Intro values");
  opt("--sales-custom-cooldown", i.sales_custom_cooldown, "Intro: sales_custom_cooldown",
      "REDIRAR_SERVER_SALES_CUSTOM_COOLDOWN")->group("Intro values");
  opt("--sales-random-cooldown", i.sales_random_cooldown, "Intro: sales_random_cooldown",
      "REDIRAR_SERVER_SALES_RANDOM_COOLDOWN")->group("Intro values");
  opt("--sales-next-tier-chance", i.sales_next_tier_chance, "Intro: sales_next_tier_chance",
      "REDIRAR_SERVER_SALES_NEXT_TIER_CHANCE")->group("Intro values");
  app.add_subcommand("serve", "Apply migrations, then serve (the default)")->fallthrough()->callback([&s] {
    s.command = "serve";
  });
  app.add_subcommand("migrate", "Apply the schema migrations and exit")->fallthrough()->callback([&s] {
    s.command = "migrate";
  });
  app.require_subcommand(0, 1);
}

std::optional<std::string> Finish(Settings& s) {
  if (s.command == "migrate") return std::nullopt;
  if (s.port() < 0) return "--listen must be HOST:PORT";
  if (s.insecure_http) {
    if (!IsLoopback(s.host())) return "--insecure-http is allowed only on a loopback address";
  } else if (s.tls_cert.empty() || s.tls_key.empty()) {
    return "--tls-cert and --tls-key are required (or --insecure-http on loopback)";
  }
  if (s.api_user.empty() || s.api_password_file.empty()) return "--api-user and --api-password-file are required";
  std::ifstream in(s.api_password_file);
  if (!in) return "cannot read the API password file";
  std::stringstream text;
  text << in.rdbuf();
  s.api_password = text.str();
  while (!s.api_password.empty() && (s.api_password.back() == '\n' || s.api_password.back() == '\r'))
    s.api_password.pop_back();
  if (s.api_password.empty()) return "the API password file is empty";
  if (s.content.empty()) return "--content is required";
  return std::nullopt;
}

}  // namespace Redirar::Server::Http
