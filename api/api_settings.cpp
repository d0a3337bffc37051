/*
 * Builds the client's settings from two layers. LoadApiSettings fills a fresh ApiSettings from the
 * JSON file, then lets environment variables overwrite single fields; both layers share the same
 * checks for address, port and password file. A malformed value throws and stops the load, while
 * an absent one leaves its field as it was, and ApiSettings::Missing tells afterwards which of the
 * needed ones are still absent.
 */
#include "api/api_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace Redirar {

namespace {

namespace fs = std::filesystem;

// Only the line end is removed, a CR before the LF included; other spaces stay part of the value.
// An empty file gives an empty text, which Missing then reports.
std::string ReadFirstLine(const fs::path& file, const char* what) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ApiSettingsError(std::string("cannot read the ") + what + " file " + file.string());
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::uint32_t ParsePort(const std::string& text, const char* where) {
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number has to use up the whole text, so "8443x", " 443" and an empty text fail, as do 0
  // and 70000.
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > 65535)
    throw ApiSettingsError(std::string(where) + " must be a port number from 1 to 65535, not \"" + text + "\"");
  return static_cast<std::uint32_t>(value);
}

std::string CheckUrl(std::string url, const char* where) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  std::string scheme = url.substr(0, 8);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  // Credentials go with every request, so they only ever travel encrypted.
  if (scheme != "https://" || url.size() == 8)
    throw ApiSettingsError(std::string(where) + " must be an https:// address, not \"" + url + "\"");
  if (url.find_first_of("/?#@", 8) != std::string::npos)
    throw ApiSettingsError(std::string(where) + " must be a scheme and host only, not \"" + url + "\"");
  const std::string host = url.substr(8);
  // An IPv6 address in brackets holds colons of its own: [::1] passes, while [::1]:8443 does not
  // end in a bracket and is refused.
  const bool bracketed = host.front() == '[' && host.back() == ']';
  if (!bracketed && host.find(':') != std::string::npos)
    throw ApiSettingsError(std::string(where) + " must not carry a port (that is server_port), not \"" + url + "\"");
  return url;
}

void ApplyFile(const fs::path& configFile, ApiSettings& settings) {
  std::ifstream in(configFile, std::ios::binary);
  if (!in) throw ApiSettingsError("cannot read the configuration file " + configFile.string());
  std::stringstream text;
  text << in.rdbuf();
  // Parsed without exceptions, since the library's messages can quote the text they stopped at,
  // which may be the password.
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded() || !json.is_object())
    throw ApiSettingsError("the configuration file " + configFile.string() + " is not a JSON object");

  const fs::path folder = configFile.parent_path();
  // A null counts as absent, but an empty text is a value, so an empty server_url fails in
  // CheckUrl. The error for a wrong type names the key and not the value.
  auto text_of = [&](const char* key) -> std::optional<std::string> {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ApiSettingsError(std::string(key) + " in " + configFile.string() + " must be a text");
    return it->get<std::string>();
  };
  auto file_of = [&](const char* key) -> std::optional<fs::path> {
    auto value = text_of(key);
    if (!value) return std::nullopt;
    fs::path path(*value);
    return path.is_relative() ? folder / path : path;
  };

  if (auto v = text_of("server_url")) settings.server.Url = CheckUrl(*v, "server_url");
  if (auto it = json.find("server_port"); it != json.end() && !it->is_null()) {
    // Numbers go through text to share ParsePort's range check. Negative and fractional numbers
    // are not unsigned and are refused.
    if (it->is_number_unsigned())
      settings.server.Port = ParsePort(std::to_string(it->get<std::uint64_t>()), "server_port");
    else if (it->is_string())
      settings.server.Port = ParsePort(it->get<std::string>(), "server_port");
    else
      throw ApiSettingsError("server_port must be a port number from 1 to 65535");
  }
  if (auto v = text_of("server_name")) settings.server.Name = *v;
  if (auto v = text_of("api_user")) settings.User = *v;
  if (auto v = text_of("api_password")) settings.Password = *v;
  // Runs after api_password, so the file wins when both are present; in the environment the order
  // is the reverse.
  if (auto v = file_of("api_password_file")) settings.Password = ReadFirstLine(*v, "password");
  if (auto v = file_of("ca_file")) settings.CaFile = v->string();
}

void ApplyEnvironment(const EnvironmentLookup& env, ApiSettings& settings) {
  auto value = [&](const char* name) -> std::optional<std::string> {
    auto v = env(name);
    // An empty variable counts as unset and cannot blank a value from the file.
    if (v && v->empty()) return std::nullopt;
    return v;
  };
  if (auto v = value("REDIRAR_SERVER_URL")) settings.server.Url = CheckUrl(*v, "REDIRAR_SERVER_URL");
  if (auto v = value("REDIRAR_SERVER_PORT")) settings.server.Port = ParsePort(*v, "REDIRAR_SERVER_PORT");
  if (auto v = value("REDIRAR_SERVER_NAME")) settings.server.Name = *v;
  if (auto v = value("REDIRAR_API_USER")) settings.User = *v;
  if (auto v = value("REDIRAR_API_PASSWORD_FILE")) settings.Password = ReadFirstLine(*v, "password");
  if (auto v = value("REDIRAR_API_PASSWORD")) settings.Password = *v;
  if (auto v = value("REDIRAR_CA_FILE")) settings.CaFile = *v;
}

}  // namespace

std::string ApiSettings::Missing() const {
  std::string missing;
  auto add = [&](bool absent, const char* name) {
    if (!absent) return;
    if (!missing.empty()) missing += ", ";
    missing += name;
  };
  add(server.Url.empty(), "server_url");
  // 0 stands for an unset port, which is unambiguous because ParsePort never returns it.
  add(server.Port == 0, "server_port");
  add(User.empty(), "api_user");
  add(Password.empty(), "api_password");
  return missing;
}

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

ApiSettings LoadApiSettings(const fs::path& configFile, const EnvironmentLookup& environment) {
  ApiSettings settings;
  if (!configFile.empty()) ApplyFile(configFile, settings);
  ApplyEnvironment(environment, settings);
  return settings;
}

fs::path DefaultConfigFile(const EnvironmentLookup& environment) {
  // A named file is returned unchecked, so a wrong name becomes an error in LoadApiSettings; the
  // default path is checked and quietly left out when absent.
  if (auto v = environment("REDIRAR_CONFIG"); v && !v->empty()) return fs::path(*v);
  fs::path base;
  if (auto v = environment("XDG_CONFIG_HOME"); v && !v->empty())
    base = fs::path(*v);
  else if (auto home = environment("HOME"); home && !home->empty())
    base = fs::path(*home) / ".config";
  else
    return {};
  fs::path file = base / "redirar" / "config.json";
  std::error_code ec;
  return fs::exists(file, ec) ? file : fs::path();
}

}  // namespace Redirar
