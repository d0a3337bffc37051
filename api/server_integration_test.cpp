// The client against the real redirar-server binary: started on a loopback port over
// TLS with a temporary SQLite store, driven through Api the way the game drives it, and
// every reply read through its record.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/session.h"

#include "api/date_time.h"
#include "api/test_support.h"
#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "testing/lap_ghost.h"

// POSIX leaves it to the program to declare this variable; it is handed to posix_spawn so that the
// server inherits the test's environment.
extern char** environ;

namespace Redirar {
namespace {

namespace fs = std::filesystem;
using Testing::Drain;
using ::testing::ElementsAre;

// Owns one running server and what it needs on disk: the constructor writes the certificate and
// password files, picks a port and spawns the binary, and the destructor stops it and removes the
// folder. A finished constructor means the process exists, not that it listens yet;
// ServerFixture::SetUp waits for that.
class ServerProcess {
 public:
  ServerProcess() {
    // The random suffix keeps test processes that run at the same time out of each other's store.
    folder_ = fs::temp_directory_path() / ("redirar-api-it-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    certificate_ = Testing::WriteTestCertificate(folder_);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the server is started to read it.
    std::ofstream(folder_ / "password") << Testing::kTestPassword << "\n";
    port_ = Testing::UnusedPort();
    std::vector<std::string> args = {REDIRAR_SERVER_BINARY, "serve", "--listen", "127.0.0.1:" + std::to_string(port_),
                                     "--store", "sqlite:" + (folder_ / "store.db").string(),
                                     "--tls-cert", certificate_.certFile, "--tls-key", certificate_.keyFile,
                                     "--api-user", Testing::kTestUser,
                                     "--api-password-file", (folder_ / "password").string(),
                                     "--content", REDIRAR_SERVER_TESTDATA, "--tracks", Server::Testing::TracksDirectory(),
                                     "--game-version", "1.2.3"};
    // These pointers lead into the strings of args, so args must stay unchanged and alive until
    // posix_spawn returns. The closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is standard output; standard error stays inherited, so what the server writes
    // there still shows in the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // posix_spawn does not search PATH, so the binary must be given as a path. It returns an error
    // number directly, with 0 for success, instead of setting errno.
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("the server could not be started");
  }
  ~ServerProcess() {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting reaps the child and makes sure it has ended before its store is deleted below.
    waitpid(pid_, &status, 0);
    std::error_code ec;
    // The overload with an error code reports a failed removal without throwing, which would end
    // the program from a destructor.
    fs::remove_all(folder_, ec);
  }
  // The certificate the server presents doubles as the client's CA file, which lets the client
  // verify it.
  ApiSettings Settings() const { return Testing::SettingsFor(port_, certificate_.certFile); }

 private:
  fs::path folder_;
  Testing::TestCertificate certificate_;
  int port_ = 0;
  pid_t pid_ = 0;
};

// A lap of track 1 that ends at `ms`, one the server accepts.
Server::Testing::Lap Lap(std::int64_t ms) { return Server::Testing::MakeLap(1, ms); }

// GoogleTest builds a new fixture for each test, so every test starts with its own server and an
// empty store. The order of the members matters: api takes its settings from process, and is
// destroyed before process stops the server.
struct ServerFixture : ::testing::Test {
  ServerProcess process;
  Api api{process.Settings()};

  // Sends one request and waits for its reply.
  Response Ask(const std::function<void(Api::Callback)>& send) {
    Response reply;
    // The callback writes into a local variable, so the reply has to come before Ask returns;
    // Drain pumps until nothing is in flight and throws at its time limit.
    send([&](const Response& r) { reply = r; });
    Drain(api);
    return reply;
  }

  void SetUp() override {
    // The server needs a moment to open its store and listen.
    for (int i = 0; i < 200; ++i) {
      // 599 is the client's own code for a reply without a readable status. Any other code, even a
      // refusal of the unknown device, proves that the server answers. The pauses add up to 200 *
      // 50 ms = 10 seconds at most.
      if (Ask([&](auto cb) { api.GetDevicePlayer("nobody", cb); }).code != 599) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body.
    FAIL() << "the server did not come up";
  }

  template <Json::Record R>
  R Read(const Response& r) {
    std::string error;
    auto record = Json::Read<R>(r.body, &error);
    // An ASSERT macro cannot be used in a function that returns a value, so a bad body is recorded
    // here and a default record returned, and the test runs on.
    EXPECT_TRUE(record) << error << ": " << r.body;
    return record.value_or(R{});
  }
};

TEST_F(ServerFixture, AccountsAndIntro) {
  Response created = Ask([&](auto cb) { api.CreateDeviceUser("dev-ana", "Ana", 5, {1}, cb); });
  ASSERT_EQ(created.code, 201) << created.body;
  const auto ana = Read<CreateUserResponseData>(created);
  EXPECT_EQ(ana.nickname, "Ana");
  // What start-up does with the account record: without the key the server lets
  // nothing act for the player.
  EXPECT_EQ(Ask([&](auto cb) { api.LinkAccounts(ana.id, "g-77", cb); }).code, 401);
  EXPECT_EQ(ana.key.size(), 43u);
  // The session is a singleton that outlives the fixture, so each test has to set the key of its
  // own player.
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(ana.key);
  EXPECT_EQ(ana.country, 5);

  // The device's next sign-in replaces the key it had, as start-up uses the newest.
  const Response again = Ask([&](auto cb) { api.GetDevicePlayer("dev-ana", cb); });
  ASSERT_EQ(again.code, 200);
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(Read<CreateUserResponseData>(again).key);
  // No account is linked to this id yet; the same look-up succeeds after LinkAccounts below.
  EXPECT_EQ(Ask([&](auto cb) { api.GetGooglePlayPlayer("g-77", cb); }).code, 400);
  // The nickname differs from "Ana" only in case and still counts as taken.
  EXPECT_EQ(Ask([&](auto cb) { api.CreateUser("g-1", "ANA", 3, {}, cb); }).code, 409);
  // The link registers the games service's proof; a look-up by the id alone gets no key.
  api.SetGamesServiceProof("installation-secret");
  EXPECT_EQ(Ask([&](auto cb) { api.LinkAccounts(ana.id, "g-77", cb); }).code, 201);
  const Response linked = Ask([&](auto cb) { api.GetGooglePlayPlayer("g-77", cb); });
  ASSERT_EQ(linked.code, 200);
  EXPECT_EQ(Read<CreateUserResponseData>(linked).id, ana.id);
  EXPECT_EQ(Read<CreateUserResponseData>(linked).key.size(), 43u);
  api.SetGamesServiceProof("");
  EXPECT_TRUE(Read<CreateUserResponseData>(Ask([&](auto cb) { api.GetGooglePlayPlayer("g-77", cb); })).key.empty());

  const Response intro = Ask([&](auto cb) { api.UserIntro(ana.id, LocalDateTimeNow(), cb); });
  ASSERT_EQ(intro.code, 200) << intro.body;
  EXPECT_TRUE(api.authenticated());
  const auto record = Read<UserIntroResponseData>(intro);
  // The version is the one ServerProcess passes with --game-version.
  EXPECT_EQ(record.game_version, "1.2.3");
  EXPECT_EQ(record.user_id, static_cast<std::uint32_t>(ana.id));
  EXPECT_EQ(record.tracks.size(), 3u);
  EXPECT_EQ(record.skins.car_body.decal, 1u);

  EXPECT_EQ(Ask([&](auto cb) { api.UpdateUserProfile("not base64!", cb); }).code, 422);
}

TEST_F(ServerFixture, RacesRanksLeaderboardsGhostsAndTrophies) {
  const auto ana = Read<CreateUserResponseData>(Ask([&](auto cb) { api.CreateDeviceUser("dev-a", "Ana", 5, {1}, cb); }));
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(ana.key);
  // The reply is dropped; the call matters because the requests below name no player and rely on
  // the signed-in one.
  Ask([&](auto cb) { api.UserIntro(ana.id, LocalDateTimeNow(), cb); });

  const auto lap = Lap(54000);
  const Response upload = Ask([&](auto cb) {
    api.FinishedRace(1, 54000, lap.splits, {{"Bronze", 100}, {"Silver", 200}, {"Gold", 400}}, lap.ghost, cb);
  });
  ASSERT_EQ(upload.code, 201) << upload.body;
  const auto ranks = Read<UploadTimeResponseData>(upload);
  // The store holds no other lap, so this one is the world record and ranks first.
  EXPECT_EQ(ranks.world_record, 54000);
  EXPECT_EQ(ranks.player.world_position, 1u);

  const auto position = Read<PositionResponseData>(Ask([&](auto cb) { api.TrackPosition(1, cb); }));
  EXPECT_EQ(position.time, 54000);
  EXPECT_EQ(position.user_name, "Ana");

  const Response board = Ask([&](auto cb) { api.Leaderboards(1, 0, 20, std::nullopt, cb); });
  // The rows are read wrapped under "items", the name the record expects.
  auto rows = Json::ReadWrapped<LeaderboardsResponseData>("items", board.body);
  ASSERT_TRUE(rows) << board.body;
  ASSERT_EQ(rows->items.size(), 1u);
  EXPECT_EQ(rows->items[0].player, "Ana");
  EXPECT_EQ(rows->items[0].rank, 1u);
  // The filter asks for country 7 while Ana was created with 5, so her row must be missing.
  const Response national = Ask([&](auto cb) { api.Leaderboards(1, 0, 20, 7u, cb); });
  EXPECT_TRUE(Json::ReadWrapped<LeaderboardsResponseData>("items", national.body)->items.empty());

  const Response multiplayer = Ask([&](auto cb) { api.MultiplayerLeaderboards(0, 20, std::nullopt, cb); });
  EXPECT_EQ(Read<MultiplayerLeaderboardsResponseData>(multiplayer).user.nickname, "Ana");

  const Response ghosts = Ask([&](auto cb) { api.Ghosts(1, true, true, false, cb); });
  ASSERT_EQ(ghosts.code, 200);
  const auto sent = Read<GhostsResponseData>(ghosts);
  EXPECT_EQ(sent.personal, lap.ghost);
  // With a single lap stored, the personal and the world ghost are the same, and both must come
  // back exactly as uploaded.
  EXPECT_EQ(sent.world, lap.ghost);

  const Response trophies = Ask([&](auto cb) { api.TrophiesPosition(cb); });
  ASSERT_EQ(trophies.code, 200);
  EXPECT_EQ(Read<TrophiesPositionResponseData>(trophies).world_position, 1u);
  EXPECT_EQ(Ask([&](auto cb) { api.TrophiesSeen(cb); }).code, 201);
}

TEST_F(ServerFixture, CoinsCustomizationsPushAndPromotions) {
  const auto ana = Read<CreateUserResponseData>(Ask([&](auto cb) { api.CreateDeviceUser("dev-c", "Cy", 5, {1}, cb); }));
  Kestrix::Saves::Session::GetInstance().SetPlayerKey(ana.key);
  Ask([&](auto cb) { api.UserIntro(ana.id, LocalDateTimeNow(), cb); });

  EXPECT_EQ(Ask([&](auto cb) { api.UnlockTrack(2, 500, cb); }).code, 402);  // no coins yet
  // Gold on track 1 pays bronze, silver and gold.
  const auto lap = Lap(54000);
  // The trophy list is left empty and the purchases below still succeed, so the coins do not
  // depend on what the client claims. The lap earns 100 + 200 + 400 = 700.
  ASSERT_EQ(Ask([&](auto cb) { api.FinishedRace(1, 54000, lap.splits, {}, lap.ghost, cb); }).code, 201);
  // The purchase refused above now passes and leaves 200; the decal brings that to 100 and the
  // color to 50.
  EXPECT_EQ(Ask([&](auto cb) { api.UnlockTrack(2, 500, cb); }).code, 201);
  EXPECT_EQ(Ask([&](auto cb) { api.UnlockDecal(8, 100, cb); }).code, 201);
  EXPECT_EQ(Ask([&](auto cb) { api.UnlockColor(5, 50, cb); }).code, 201);
  EXPECT_EQ(Ask([&](auto cb) { api.UnlockAddon(2, 250, cb); }).code, 402);  // 700 - 650 left
  EXPECT_EQ(Ask([&](auto cb) { api.UnlockDifficulty(2, 3000, cb); }).code, 402);

  const auto owned = Read<UnlockedFetcherResponseData>(Ask([&](auto cb) { api.UnlockedCustomizations(cb); }));
  EXPECT_THAT(owned.decals, ::testing::Contains(8u));
  EXPECT_THAT(owned.colors, ::testing::Contains(5u));

  // The first part wears decal 8 and color 5, both bought above; the overload that takes just a
  // callback then reads the stored look back.
  const Response applied = Ask([&](auto cb) { api.Skins({8, {5, 2, 2}, 1}, {27, {4}, 11}, {25, {3}, 7}, cb); });
  EXPECT_EQ(applied.code, 200) << applied.body;
  const auto skins = Read<CustomizationFetcherResponseData>(Ask([&](auto cb) { api.Skins(cb); }));
  EXPECT_EQ(skins.car_body.decal, 8u);
  EXPECT_THAT(skins.car_body.colors, ElementsAre(5, 2, 2));

  const Response subscribed = Ask([&](auto cb) { api.SubscribeOneSignalUser("os-1", cb); });
  EXPECT_TRUE(subscribed.code == 200 || subscribed.code == 201) << subscribed.code;
  // The intro is asked again because its onesignal list carries the id that unsubscribing needs.
  const auto intro = Read<UserIntroResponseData>(Ask([&](auto cb) { api.UserIntro(ana.id, LocalDateTimeNow(), cb); }));
  ASSERT_EQ(intro.onesignal.size(), 1u);
  EXPECT_EQ(intro.onesignal[0].osid, "os-1");
  EXPECT_EQ(Ask([&](auto cb) { api.UnsubscribeOneSignalUser(intro.onesignal[0].id, cb); }).code, 200);

  const Response promo = Ask([&](auto cb) { api.NextPromo(cb); });
  ASSERT_EQ(promo.code, 200) << promo.body;
  const auto next = Read<NextPromoResponseData>(promo);
  // The list of promotions may be empty, and then there is no view to report.
  if (!next.promo.empty()) {
    EXPECT_EQ(Ask([&](auto cb) { api.PromoView(static_cast<std::int32_t>(next.promo[0].id), false, cb); }).code, 200);
  }
  TextureResponse picture;
  // This callback takes a TextureResponse, which Ask cannot carry, so the request is sent and
  // drained by hand.
  api.PromoBackground(999, [&](const TextureResponse& r) { picture = r; });
  Drain(api);
  EXPECT_NE(picture.code, 200);
  // Together the two checks demand a real refusal from the server: neither a picture nor a reply
  // without a status.
  EXPECT_NE(picture.code, 599);
}

}  // namespace
}  // namespace Redirar
