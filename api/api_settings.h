#pragma once
// Where the client finds its server and credentials.
//
// Nothing is built in: the values come from the game's configuration file and from the
// environment, the environment winning, so a developer or a test can point one game at
// another server without touching files.
//
//   config file (JSON)        environment
//   server_url                REDIRAR_SERVER_URL         https://host, no path
//   server_port               REDIRAR_SERVER_PORT        1..65535
//   server_name               REDIRAR_SERVER_NAME        display only
//   api_user                  REDIRAR_API_USER
//   api_password              REDIRAR_API_PASSWORD
//   api_password_file         REDIRAR_API_PASSWORD_FILE  the password is the file's first line
//   ca_file                   REDIRAR_CA_FILE            trusted CA bundle (PEM); the system's when unset
//
// Relative file names in the config file are taken from the config file's folder.
// The password is never logged and never part of an error text.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "api/server_definition.h"

namespace Redirar {

struct ApiSettings {
  ServerDefinition server;
  std::string User;
  std::string Password;
  std::string CaFile;

  // The settings that are still missing ("server_url, api_password"); empty when the
  // client can talk to its server.
  std::string Missing() const;
};

// A malformed setting: an unreadable file, a port out of range, an address that is not https.
class ApiSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> ProcessEnvironment(const char* name);

// Reads `configFile` (skipped when empty; an error when named but unreadable) and then
// the environment. Throws ApiSettingsError on a malformed value.
ApiSettings LoadApiSettings(const std::filesystem::path& configFile,
                            const EnvironmentLookup& environment = ProcessEnvironment);

// The game's own configuration file: $REDIRAR_CONFIG, else
// $XDG_CONFIG_HOME/redirar/config.json (~/.config/redirar/config.json) when it exists;
// empty when there is none.
std::filesystem::path DefaultConfigFile(const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace Redirar
