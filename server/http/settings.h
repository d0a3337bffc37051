// How an operator configures the server: command-line flags, a config file
// (--config, INI/TOML key = value) and REDIRAR_SERVER_* environment variables,
// in that order of precedence. The API password is only ever read from a file,
// so it never appears in a process list or a shell history.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "domain/game.h"

namespace Redirar::Server::Http {

struct Settings {
  std::string command = "serve";  // serve | migrate
  std::string listen = "127.0.0.1:8443";
  std::string store = "sqlite:redirar-server.db";
  std::string tls_cert;
  std::string tls_key;
  std::string api_user;
  std::string api_password_file;
  std::string api_password;  // read from api_password_file; never logged
  std::string game_version;
  std::string content;
  bool insecure_http = false;
  std::size_t max_body_bytes = 2 * 1024 * 1024;
  int threads = 8;
  int store_connections = 8;
  Domain::IntroSettings intro;

  std::string host() const;
  int port() const;
};

// Declares every option on app, bound to s.
void AddOptions(CLI::App& app, Settings& s);

// Parses argv (throws CLI::ParseError, which the caller hands to app.exit) and
// checks the result; returns the reason when the settings cannot serve.
std::optional<std::string> Finish(Settings& s);

bool IsLoopback(const std::string& host);

}  // namespace Redirar::Server::Http
