// A headless race signs in first when a server is configured: the account it makes at
// the real server carries the nickname and country from the command line, a second run
// signs the same player in, and a taken nickname is refused with a clear message.
#include <gtest/gtest.h>

#include <cstdlib>

#include "api/api.h"
#include "api/player_records.h"
#include "app/sign_in.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/test_support.h"
#include "server/testing/server_process.h"

namespace app {
namespace {

struct Environment {
  Environment(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
  ~Environment() { ::unsetenv(name_); }
  const char* name_;
};

TEST(HeadlessSignIn, MakesTheAccountWithTheChosenNicknameAndCountry) {
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  Redirar::Server::Testing::ServerProcess server(REDIRAR_SERVER_BINARY, "sqlite:" + (data.path() / "store.db").string(),
                                                 REDIRAR_CONTENT_DIR_FOR_SERVER);
  Environment url("REDIRAR_SERVER_URL", "https://127.0.0.1"), port("REDIRAR_SERVER_PORT", std::to_string(server.port())),
      user("REDIRAR_API_USER", "game"), password("REDIRAR_API_PASSWORD", Redirar::Server::Testing::TestSecrets::kPassword),
      ca("REDIRAR_CA_FILE", Redirar::Server::Testing::Secrets().cert.string()), games("REDIRAR_GAMES_SERVICE", "off");
  ASSERT_TRUE(ServerConfigured());

  HeadlessSignInOptions options{"Headless Ana", "FR", "1.2.3"};
  const SignedIn first = SignInHeadless(options);
  EXPECT_TRUE(first.online) << first.note;
  EXPECT_EQ(first.nickname, "Headless Ana");
  EXPECT_GT(first.playerId, 0);
  EXPECT_EQ(first.profileId, engine::DeviceId());

  const SignedIn again = SignInHeadless(options);  // the nickname is not asked for again
  EXPECT_EQ(again.playerId, first.playerId);

  {
    engine::Engine engine;
    Redirar::Api api(Redirar::LoadApiSettings({}));
    Redirar::Response reply;
    api.GetDevicePlayer(engine::DeviceId(), [&](const Redirar::Response& r) { reply = r; });
    for (int i = 0; i < 500 && reply.code == 0; ++i) {
      api.Pump();
      api.Wait(std::chrono::milliseconds(10));
    }
    const auto stored = Redirar::Json::Read<Redirar::CreateUserResponseData>(reply.body);
    ASSERT_TRUE(stored) << reply.body;
    EXPECT_EQ(stored->nickname, "Headless Ana");
    EXPECT_EQ(stored->country, 8);  // FR in the shipped nationalities
  }

  engine::test_support::TempDir other;
  engine::SetDataDirectory(other.path());
  EXPECT_THROW(SignInHeadless({"headless ana", "", "1.2.3"}), std::runtime_error);
  EXPECT_THROW(SignInHeadless({"Someone", "XX", "1.2.3"}), std::runtime_error);
  engine::SetDataDirectory({});
}

}  // namespace
}  // namespace app
