/*
 * Checks how settings are put together from a JSON file and environment variables, which values
 * are refused and with what message, and where the configuration file is looked for. The tests
 * work in a temporary folder of their own and read variables from a map instead of the process
 * environment, so the machine's own configuration does not leak in. A test fills the map, writes
 * its files and then loads; the map is read at lookup time, so assigning to it changes what the
 * next load sees.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "api/api_settings.h"

namespace Redirar {
namespace {

namespace fs = std::filesystem;

struct SettingsFixture : ::testing::Test {
  // GoogleTest builds a new fixture for each test, and the random suffix keeps runs going on at
  // the same time out of each other's folders.
  fs::path folder = fs::temp_directory_path() / ("redirar-settings-" + std::to_string(std::random_device{}()));
  std::map<std::string, std::string> env;

  SettingsFixture() { fs::create_directories(folder); }
  ~SettingsFixture() override { fs::remove_all(folder); }

  fs::path Write(const std::string& name, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out. Missing subfolders are not created here.
    std::ofstream(folder / name) << text;
    return folder / name;
  }
  EnvironmentLookup Env() const {
    // The lookup holds a pointer to the fixture and must not outlive it. A variable set to ""
    // comes back as an empty string, an absent one as nullopt; the tests rely on that difference.
    return [this](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
  }
  // The message of the ApiSettingsError that loading throws, or "" when it loads.
  std::string ErrorOf(const fs::path& file) const {
    try {
      LoadApiSettings(file, Env());
    } catch (const ApiSettingsError& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(SettingsFixture, FileThenEnvironment) {
  // The newline is deliberate: the password is expected back without it, and the bare file name in
  // the configuration is expected to be found in this folder.
  Write("password", "from-file\n");
  const fs::path config = Write("config.json", R"({"server_url": "https://game.example/", "server_port": 8443,
      "server_name": "Local", "api_user": "game", "api_password_file": "password", "ca_file": "ca.pem"})");
  ApiSettings s = LoadApiSettings(config, Env());
  EXPECT_EQ(s.server.Url, "https://game.example");  // trailing slash dropped
  EXPECT_EQ(s.server.Port, 8443u);
  EXPECT_EQ(s.server.Name, "Local");
  EXPECT_EQ(s.User, "game");
  EXPECT_EQ(s.Password, "from-file");
  EXPECT_EQ(s.CaFile, (folder / "ca.pem").string());  // relative to the config file
  EXPECT_EQ(s.Missing(), "");

  // The colons inside the brackets of an IPv6 host must not be taken for a port; the port is
  // joined on afterwards.
  env = {{"REDIRAR_SERVER_URL", "https://[::1]"}, {"REDIRAR_SERVER_PORT", "9443"},
         {"REDIRAR_API_PASSWORD", "from-env"}, {"REDIRAR_CA_FILE", "/etc/ca.pem"}, {"REDIRAR_API_USER", ""}};
  s = LoadApiSettings(config, Env());
  EXPECT_EQ(s.server.GetAddress(), "https://[::1]:9443");
  EXPECT_EQ(s.Password, "from-env");
  EXPECT_EQ(s.CaFile, "/etc/ca.pem");
  EXPECT_EQ(s.User, "game");  // an empty variable does not wipe the file's value
}

TEST_F(SettingsFixture, NothingIsBuiltIn) {
  // An empty path stands for no file at all. The CA file and the server name are not among the
  // required settings.
  const ApiSettings s = LoadApiSettings({}, Env());
  EXPECT_EQ(s.Missing(), "server_url, server_port, api_user, api_password");
  env = {{"REDIRAR_SERVER_URL", "https://h"}, {"REDIRAR_SERVER_PORT", "1"}, {"REDIRAR_API_USER", "u"}};
  EXPECT_EQ(LoadApiSettings({}, Env()).Missing(), "api_password");
}

TEST_F(SettingsFixture, MalformedValuesAreRefusedWithoutShowingThePassword) {
  EXPECT_EQ(ErrorOf(Write("a.json", R"({"server_url": "http://game.example"})")),
            R"(server_url must be an https:// address, not "http://game.example")");
  EXPECT_EQ(ErrorOf(Write("b.json", R"({"server_url": "https://game.example/api"})")),
            R"(server_url must be a scheme and host only, not "https://game.example/api")");
  EXPECT_EQ(ErrorOf(Write("c.json", R"({"server_url": "https://game.example:443"})")),
            R"(server_url must not carry a port (that is server_port), not "https://game.example:443")");
  EXPECT_EQ(ErrorOf(Write("d.json", R"({"server_port": 70000})")),
            R"(server_port must be a port number from 1 to 65535, not "70000")");
  EXPECT_EQ(ErrorOf(Write("e.json", "[1]")), "the configuration file " + (folder / "e.json").string() +
                                                 " is not a JSON object");
  EXPECT_EQ(ErrorOf(folder / "absent.json"), "cannot read the configuration file " + (folder / "absent.json").string());
  const std::string secret = "hunter2-secret";
  // The wrong type is on api_password while the secret sits under another key, so a message
  // quoting the surrounding JSON would fail the comparison.
  EXPECT_EQ(ErrorOf(Write("f.json", R"({"api_password": 5, "x": ")" + secret + R"("})")),
            "api_password in " + (folder / "f.json").string() + " must be a text");
  // The bad port must be reported under the variable's name, not the JSON key, and without the
  // password set beside it.
  env = {{"REDIRAR_SERVER_PORT", "80a"}, {"REDIRAR_API_PASSWORD", secret}};
  const std::string error = ErrorOf({});
  EXPECT_EQ(error, R"(REDIRAR_SERVER_PORT must be a port number from 1 to 65535, not "80a")");
  EXPECT_EQ(error.find(secret), std::string::npos);
}

TEST_F(SettingsFixture, DefaultConfigFile) {
  env = {{"REDIRAR_CONFIG", "/somewhere/game.json"}};
  EXPECT_EQ(DefaultConfigFile(Env()), fs::path("/somewhere/game.json"));
  // This assignment replaces the whole map, so REDIRAR_CONFIG is unset from here on. Its path came
  // back as given, while the one under XDG_CONFIG_HOME counts only once the file exists.
  env = {{"XDG_CONFIG_HOME", folder.string()}};
  EXPECT_EQ(DefaultConfigFile(Env()), fs::path());  // none there yet
  fs::create_directories(folder / "redirar");
  Write("redirar/config.json", "{}");
  EXPECT_EQ(DefaultConfigFile(Env()), folder / "redirar" / "config.json");
}

}  // namespace
}  // namespace Redirar
