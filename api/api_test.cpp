/*
 * Runs the API client against a local HTTPS server and compares what arrives there with what each
 * operation should send. A test calls an operation, drains the client so the callback has run,
 * then reads the server's recorded requests by index, so the order of calls is also the order of
 * the expectations. The player's id is held by the Api object under test, while the player key
 * sits in the process-wide session, so the tests that set a key clear it at the end. The last test
 * uses the singleton instead, with engine frames in place of explicit draining.
 */
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "api/test_support.h"
#include "engine/engine.h"
#include "model/session.h"

namespace Redirar {
namespace {

using Testing::Drain;
using Testing::HttpsTestServer;
using Testing::SettingsFor;

// One row of the endpoint table: `call` hides the differing argument lists behind one signature,
// and the other fields are what the server must have recorded for it. `path` includes the query
// string, already percent-encoded.
struct EndpointCase {
  std::function<void(Api&, Api::Callback)> call;
  const char* method;
  const char* path;
  const char* body;
  bool forPlayer = false;  // acts for the player, so it carries the player's key
};

// Every endpoint operation: its method, its path with the player filled in, its body.
TEST(Endpoints, EachOperationSendsItsMethodPathAndRecord) {
  HttpsTestServer server;
  // The catch-all pattern accepts a wrong path too, so a mistake shows up in the comparison with
  // the table below, next to the expected path, rather than as a 404.
  for (const char* method : {"GET", "POST", "DELETE"})
    server.On(method, "/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  server.Start();
  Api api(SettingsFor(server));
  // A new client has no player. The first row, UserIntro(12, ...), changes that, and the later
  // rows expect 12 in their paths and bodies, so it has to stay first.
  EXPECT_FALSE(api.authenticated());
  EXPECT_EQ(api.UserId(), 0);
  Kestrix::Saves::Session::GetInstance().SetPlayerKey("key-of-12");

  // Only the car body gets values; the wheels and helmet are left empty, so the expected JSON
  // shows both which part went where and that empty parts are still written out in full.
  const Skin body{7, {1, 2}, 3};
  const EndpointCase cases[] = {
      {[](Api& a, Api::Callback cb) { a.UserIntro(12, "2018-06-01T14:03:09+02:00", cb); }, "GET",
       "/intros/12?date=2018-06-01T14%3A03%3A09%2B02%3A00", "", true},
      {[](Api& a, Api::Callback cb) { a.GetGooglePlayPlayer("g0812", cb); }, "GET", "/users/g0812/googleplay", ""},
      {[](Api& a, Api::Callback cb) { a.GetDevicePlayer("dev-1", cb); }, "GET", "/users/dev-1/device", ""},
      {[](Api& a, Api::Callback cb) { a.CreateUser("g0812", "Ana", 44, {1, 2}, cb); }, "POST", "/users",
       R"({"gid":"g0812","device_id":"","nickname":"Ana","country":"44","profile":"","unlocked_tracks":[1,2]})"},
      {[](Api& a, Api::Callback cb) { a.CreateDeviceUser("dev-1", "Ana", 44, {}, cb); }, "POST", "/users/devices",
       R"({"gid":"","device_id":"dev-1","nickname":"Ana","country":"44","profile":"","unlocked_tracks":[]})"},
      {[](Api& a, Api::Callback cb) { a.LinkAccounts(30, "g0812", cb); }, "POST", "/users/30/links",
       R"({"gid":"g0812"})", true},
      {[](Api& a, Api::Callback cb) { a.UpdateUserProfile("S1hU", cb); }, "POST", "/users/12", R"({"profile":"S1hU"})", true},
      {[](Api& a, Api::Callback cb) {
         // One list of trophy and coin pairs feeds two fields of the body: the names go to
         // "trophies", and each amount goes to "coins" with its source prefixed, so {"Silver",
         // 200} becomes {"source":"Trophy Silver","amount":200}.
         a.FinishedRace(5, 61234, {20100, 40200}, {{"Silver", 200}, {"Gold", 400}}, "R0g=", cb);
       },
       "POST", "/finishedraces",
       R"({"user":12,"track":5,"time":61234,"split_times":[20100,40200],"trophies":["Silver","Gold"],)"
       R"("coins":[{"source":"Trophy Silver","amount":200},{"source":"Trophy Gold","amount":400}],"ghost":"R0g="})", true},
      {[](Api& a, Api::Callback cb) { a.TrackPosition(5, cb); }, "GET", "/positions/12/tracks/5", ""},
      {[](Api& a, Api::Callback cb) { a.TrophiesPosition(cb); }, "GET", "/positions/12/trophies", ""},
      {[](Api& a, Api::Callback cb) { a.TrophiesSeen(cb); }, "GET", "/trophies/12/seen", "", true},
      {[](Api& a, Api::Callback cb) { a.Leaderboards(5, 0, 20, std::nullopt, cb); }, "GET",
       "/leaderboards/5?offset=0&limit=20&country=", ""},
      {[](Api& a, Api::Callback cb) { a.MultiplayerLeaderboards(20, 20, 44, cb); }, "GET",
       "/leaderboard/multiplayer?user_id=12&offset=20&limit=20&country=44", ""},
      {[](Api& a, Api::Callback cb) { a.Ghosts(7, false, true, false, cb); }, "GET",
       "/ghosts/12/tracks/7?pb=0&wr=1&nr=0", ""},
      {[](Api& a, Api::Callback cb) { a.UnlockTrack(3, 1500, cb); }, "POST", "/transactions",
       R"({"user":12,"value":-1500,"type":"track","data":{"track":3}})", true},
      {[](Api& a, Api::Callback cb) { a.UnlockDifficulty(2, 5000, cb); }, "POST", "/transactions",
       R"({"user":12,"value":-5000,"type":"difficulty","data":{"difficulty":2}})", true},
      {[](Api& a, Api::Callback cb) { a.UnlockDecal(4, 300, cb); }, "POST", "/transactions",
       R"({"user":12,"value":-300,"type":"decal","data":{"decal":4}})", true},
      {[](Api& a, Api::Callback cb) { a.UnlockColor(9, 200, cb); }, "POST", "/transactions",
       R"({"user":12,"value":-200,"type":"color","data":{"color":9}})", true},
      {[](Api& a, Api::Callback cb) { a.UnlockAddon(1, 800, cb); }, "POST", "/transactions",
       R"({"user":12,"value":-800,"type":"addon","data":{"addon":1}})", true},
      {[](Api& a, Api::Callback cb) { a.PurchaseCoins("coins6000", 6000, "GPA.1", "{}", cb); }, "POST",
       "/transactions/purchases",
       R"({"user":12,"value":6000,"type":"in-app-purchase","data":{"product":"coins6000","transaction":"GPA.1","payload":"{}"}})", true},
      {[](Api& a, Api::Callback cb) { a.RewardFreeCoins("2018-06-01T14:03:09+02:00", cb); }, "POST",
       "/transactions/freecoins", R"({"user":12,"datetime":"2018-06-01T14:03:09+02:00"})", true},
      {[](Api& a, Api::Callback cb) { a.Fuel(-2, 3, cb); }, "POST", "/fuels", R"({"user":12,"source":3,"amount":-2})", true},
      {[](Api& a, Api::Callback cb) { a.InitFuel(cb); }, "POST", "/fuels/inits", R"({"user":12})", true},
      {[](Api& a, Api::Callback cb) { a.FindRoom(cb); }, "GET", "/rooms/find?user_id=12", "", true},
      {[](Api& a, Api::Callback cb) { a.RoomTick(8, cb); }, "GET", "/rooms/8", ""},
      {[](Api& a, Api::Callback cb) { a.RoomRaceTimes(8, cb); }, "GET", "/rooms/8/racetimes", ""},
      {[](Api& a, Api::Callback cb) { a.RoomRaceTime(8, 59000, {30000}, "R0g=", cb); }, "POST", "/rooms/8/racetimes",
       R"({"user":12,"time":59000,"split_times":[30000],"ghost":"R0g="})", true},
      {[](Api& a, Api::Callback cb) { a.LeaveRoom(8, cb); }, "DELETE", "/rooms/8/users/12", "", true},
      {[](Api& a, Api::Callback cb) { a.FinishRoom(8, cb); }, "GET", "/rooms/8/finish?user_id=12", "", true},
      {[](Api& a, Api::Callback cb) { a.Skins(cb); }, "GET", "/customizations/12", "", true},
      {[&](Api& a, Api::Callback cb) { a.Skins(body, {}, {}, cb); }, "POST", "/customizations/12",
       R"({"car_body":{"decal":7,"colors":[1,2],"addon":3},"wheels":{"decal":0,"colors":[],"addon":0},)"
       R"("helmet":{"decal":0,"colors":[],"addon":0}})", true},
      {[](Api& a, Api::Callback cb) { a.UnlockedCustomizations(cb); }, "GET", "/customizations/12/unlocked", "", true},
      {[](Api& a, Api::Callback cb) { a.SubscribeOneSignalUser("os-1", cb); }, "POST", "/onesignalusers",
       R"({"user":12,"osid":"os-1"})", true},
      {[](Api& a, Api::Callback cb) { a.UnsubscribeOneSignalUser(3, cb); }, "DELETE", "/onesignalusers/3", "", true},
      {[](Api& a, Api::Callback cb) { a.NextPromo(cb); }, "GET", "/promos/12/next", "", true},
      {[](Api& a, Api::Callback cb) { a.PromoView(4, true, cb); }, "POST", "/promos",
       R"({"promo":4,"user":12,"views":1,"clicks":1})", true},
      {[](Api& a, Api::Callback cb) { a.PromoView(4, false, cb); }, "POST", "/promos",
       R"({"promo":4,"user":12,"views":1,"clicks":0})", true},
  };
  int replies = 0;
  for (const auto& c : cases) {
    // The code is checked rather than ok(), because "{}" is not a valid record for every
    // operation: Leaderboards needs a bare array, so its reply ends as Unreachable while its code
    // stays 200.
    c.call(api, [&](const Response& r) {
      ++replies;
      EXPECT_EQ(r.code, 200);
    });
    // Draining after each call keeps one request in flight at a time, so the server records them
    // in table order and seen[i] belongs to cases[i].
    Drain(api);
  }
  EXPECT_TRUE(api.authenticated());
  // Still 12 although LinkAccounts was called with 30 in between: that id goes into its path
  // without becoming the client's player.
  EXPECT_EQ(api.UserId(), 12);
  EXPECT_EQ(replies, static_cast<int>(std::size(cases)));
  const auto seen = server.Seen();
  // The sizes must match before the loop, which indexes `cases` by position in `seen`; an extra
  // request would otherwise read past the table.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].method, cases[i].method) << cases[i].path;
    EXPECT_EQ(seen[i].path, cases[i].path);
    EXPECT_EQ(seen[i].body, cases[i].body) << cases[i].path;
    EXPECT_EQ(seen[i].playerKey, cases[i].forPlayer ? "key-of-12" : "(none)") << cases[i].path;
  }
  Kestrix::Saves::Session::GetInstance().SetPlayerKey("");
}

// Before start-up has the key (or for a player the server never gave one) nothing is
// sent in its place; a fresh session for the next race keeps the key it had.
TEST(Endpoints, PlayerKeyComesFromTheSessionAndOutlivesItsReplacement) {
  HttpsTestServer server;
  server.On("GET", "/.*", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
  server.Start();
  Api api(SettingsFor(server));
  auto& session = Kestrix::Saves::Session::GetInstance();
  session.SetPlayerKey("");
  api.TrophiesSeen([](const Response&) {});
  Drain(api);
  session.SetPlayerKey("k1");
  // Replaces the session between two requests from the same client; the second must still carry
  // "k1", although nothing sets the key again.
  Kestrix::Saves::Session::CreateEmpty();
  api.TrophiesSeen([](const Response&) {});
  Drain(api);
  const auto seen = server.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].playerKey, "(none)");
  EXPECT_EQ(seen[1].playerKey, "k1");
  session.SetPlayerKey("");
}

// A price beyond what the balance can hold is still sent as a negative change.
TEST(Endpoints, NegatedPriceStaysNegative) {
  // 4000000000 does not fit a signed 32-bit value. Converted as it is, it would wrap to
  // -294967296, and negating that would give +294967296, a credit instead of a charge. The
  // expected value shows the price capped at 2147483647 first and negated afterwards.
  HttpsTestServer server;
  server.On("POST", "/transactions", [](const httplib::Request&, httplib::Response& res) { res.status = 402; });
  server.Start();
  Api api(SettingsFor(server));
  int code = 0;
  api.UnlockTrack(3, 4000000000u, [&](const Response& r) { code = r.code; });
  Drain(api);
  EXPECT_EQ(code, 402);
  // The user is 0 because no UserIntro ran on this client.
  EXPECT_EQ(server.Seen().at(0).body, R"({"user":0,"value":-2147483647,"type":"track","data":{"track":3}})");
}

// Sets environment variables for one test and removes them when it goes out of scope, also when an
// assertion returns early. The variables are unset rather than put back to an earlier value, and
// the change is visible to the whole process while it lasts.
struct ScopedEnv {
  std::vector<std::string> names;
  void Set(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    names.push_back(name);
  }
  ~ScopedEnv() {
    for (const auto& n : names) ::unsetenv(n.c_str());
  }
};

// A component whose routine records how far it got, so the test can tell the moment the request
// was made from the moment the reply resumed it.
class Asker : public engine::Component {
 public:
  std::vector<std::string> log;
  engine::Routine AskForRoom() {
    // Lives in the routine's own frame, so it is still there when the callback delivers the reply
    // during a later engine frame.
    PendingResponse reply;
    Api::GetInstance().FindRoom(reply.Callback());
    log.push_back("asked");
    const Response& room = co_await reply;
    log.push_back(std::to_string(room.code) + " " + room.body);
  }
};

// In the game the singleton configures itself from the environment, the engine pumps it
// every frame, and a routine waits for its reply.
TEST(ApiSingleton, ConfiguredFromTheEnvironmentPumpedByTheFrameAwaitedByARoutine) {
  HttpsTestServer server;
  server.On("GET", "/rooms/find", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("room for " + req.get_param_value("user_id"), "text/plain");
  });
  server.Start();
  ScopedEnv env;
  env.Set("REDIRAR_CONFIG", "");
  // Together with the line above, this keeps a configuration file on the developer's machine from
  // supplying settings. All of these must be in place before the first GetInstance() call, where
  // the singleton reads them.
  env.Set("XDG_CONFIG_HOME", "/nonexistent");
  env.Set("REDIRAR_SERVER_URL", "https://127.0.0.1");
  env.Set("REDIRAR_SERVER_PORT", std::to_string(server.port()));
  env.Set("REDIRAR_API_USER", Testing::kTestUser);
  env.Set("REDIRAR_API_PASSWORD", Testing::kTestPassword);
  env.Set("REDIRAR_CA_FILE", server.caFile());

  engine::Engine engine;
  Api& api = Api::GetInstance();
  EXPECT_EQ(&Api::GetInstance(), &api);
  // The port was picked at run time, so a match proves the environment was read.
  EXPECT_EQ(api.server().Port, static_cast<std::uint32_t>(server.port()));

  // A second copy placed in a scene goes away; the first stays.
  engine.ActiveScene().CreateObject("copy").AddComponent<Api>();
  engine.Frame(0.02f);
  EXPECT_EQ(&Api::GetInstance(), &api);

  auto& asker = engine.ActiveScene().CreateObject("asker").AddComponent<Asker>();
  // The routine runs up to its first co_await inside this call: "asked" is expected in the log
  // before another frame has passed.
  asker.StartRoutine(asker.AskForRoom());
  EXPECT_EQ(asker.log, std::vector<std::string>{"asked"});
  // Bounds the loop, so a lost reply ends in a failed comparison of the log instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (asker.log.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    // Waiting gives the transfer time to progress without spinning; it is the frame after it that
    // pumps the client and lets the routine continue, so the loop needs both.
    api.Wait(std::chrono::milliseconds(20));
    engine.Frame(0.02f);
  }
  // The plain text is no room record, yet the code and body reach the routine as they came. The 0
  // is the user id of a client that has had no player introduced.
  EXPECT_EQ(asker.log, (std::vector<std::string>{"asked", "200 room for 0"}));
  EXPECT_EQ(server.Seen().at(0).authorization, api.AuthorizationHeader());
}

}  // namespace
}  // namespace Redirar
