#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/status_line.h"
#include "api/test_support.h"

namespace Redirar {
namespace {

using Testing::Drain;
using Testing::HttpsTestServer;
using Testing::SettingsFor;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const char* Name(ApiOutcome outcome) {
  switch (outcome) {
    case ApiOutcome::Ok: return "ok";
    case ApiOutcome::Refused: return "refused";
    case ApiOutcome::Unreachable: return "unreachable";
    case ApiOutcome::Offline: return "offline";
  }
  return "?";
}

struct StatusCase {
  int status;
  const char* body;
  ApiOutcome outcome;
  Refusal refusal = Refusal::None;
  const char* reason = "";
  bool created = false;
  bool maintenance = false;
};

// The server answers with whatever status the path names; every request goes both as a
// GET and as a DELETE, whose codes come from curl rather than the status line.
TEST(ApiResult, EveryStatusIsOneOfTheOutcomesCallersSwitchOn) {
  const StatusCase cases[] = {
      {200, R"({"id":1})", ApiOutcome::Ok},
      {201, "{}", ApiOutcome::Ok, Refusal::None, "", true},
      {204, "", ApiOutcome::Ok},
      {400, R"({"error":"no account for this device"})", ApiOutcome::Refused, Refusal::NoSuchAccount,
       "no account for this device"},
      {401, R"({"error":"wrong player key"})", ApiOutcome::Refused, Refusal::Other, "wrong player key"},
      {402, R"({"error":"not enough coins"})", ApiOutcome::Refused, Refusal::NotEnoughCoins, "not enough coins"},
      {404, "no such room", ApiOutcome::Refused, Refusal::Other, "no such room"},  // not JSON: the text itself
      {409, R"({"error":"nickname taken"})", ApiOutcome::Refused, Refusal::Taken, "nickname taken"},
      {412, R"({"error":"not enough fuel"})", ApiOutcome::Refused, Refusal::NotEnoughFuel, "not enough fuel"},
      {422, R"({"error":"the tank is full"})", ApiOutcome::Refused, Refusal::LimitReached, "the tank is full"},
      {422, R"({"error":7})", ApiOutcome::Refused, Refusal::LimitReached, R"({"error":7})"},
      // Too busy or too slow now is no answer to the request: it may go through later.
      {408, "", ApiOutcome::Unreachable},
      {429, R"({"error":"too many requests from this address"})", ApiOutcome::Unreachable, Refusal::None,
       "too many requests from this address"},
      {500, R"({"error":"internal error"})", ApiOutcome::Unreachable, Refusal::None, "internal error"},
      {502, "<html>Bad Gateway</html>", ApiOutcome::Unreachable, Refusal::None, "<html>Bad Gateway</html>"},
      {503, R"({"error":"the server is in maintenance"})", ApiOutcome::Unreachable, Refusal::None,
       "the server is in maintenance", false, true},
      // Redirects are never followed, so a 3xx is where the request ends.
      {302, "elsewhere", ApiOutcome::Unreachable, Refusal::None, "elsewhere"},
  };
  HttpsTestServer server;
  for (const char* method : {"GET", "DELETE"})
    server.On(method, R"(/status/(\d+)/(\d+))", [&cases](const httplib::Request& req, httplib::Response& res) {
      const StatusCase& c = cases[std::stoul(req.matches[2])];
      res.status = std::stoi(req.matches[1]);
      if (res.status == 302) res.set_header("Location", "https://127.0.0.1:1/elsewhere");
      res.set_content(c.body, "application/json");
    });
  server.Start();
  Api api(SettingsFor(server));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const StatusCase& c = cases[i];
    const std::string path = "status/" + std::to_string(c.status) + "/" + std::to_string(i);
    std::vector<Response> replies;
    api.MakeRequest(path, [&](const Response& r) { replies.push_back(r); });
    Drain(api);
    api.DeleteRequest(path, [&](const Response& r) { replies.push_back(r); });
    Drain(api);
    ASSERT_EQ(replies.size(), 2u) << c.status;
    for (const Response& r : replies) {
      SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
      EXPECT_STREQ(Name(r.outcome), Name(c.outcome));
      EXPECT_EQ(r.ok(), c.outcome == ApiOutcome::Ok);
      EXPECT_EQ(r.refusal, c.refusal);
      EXPECT_EQ(r.reason, c.reason);
      EXPECT_EQ(r.created, c.created);
      EXPECT_EQ(r.maintenance, c.maintenance);
      // Kept as they came, for the logs and the analytics reports.
      EXPECT_EQ(r.code, c.status);
      EXPECT_EQ(r.body, c.body);
    }
  }
}

// A request that got no answer it can use: nothing listening, a certificate the client
// does not trust, a reply cut off after its status line, a status line without a code.
// And one that was never sent because no server is configured.
TEST(ApiResult, NoUsableAnswerIsUnreachableAndNoServerIsOffline) {
  HttpsTestServer server;
  server.On("GET", "/cut", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(
        1000, "application/json",
        [](std::size_t, std::size_t, httplib::DataSink& sink) {
          sink.write(R"({"id":1,)", 8);
          return false;  // the connection drops with most of the body unsent
        });
  });
  server.On("GET", "/odd", [](const httplib::Request&, httplib::Response& res) {
    res.status = 600;
    res.set_content("odd reply", "text/plain");
  });
  server.Start();
  std::vector<Response> replies;
  auto keep = [&](const Response& r) { replies.push_back(r); };

  Api nobody(SettingsFor(Testing::UnusedPort(), server.caFile()));
  nobody.MakeRequest("rooms/1", keep);
  nobody.DeleteRequest("rooms/1/users/2", keep);
  Drain(nobody);
  Api untrusting(SettingsFor(server.port(), ""));
  untrusting.MakeRequest("rooms/1", keep);
  Drain(untrusting);
  Api api(SettingsFor(server));
  api.MakeRequest("cut", keep);
  Drain(api);
  api.MakeRequest("odd", keep);
  Drain(api);
  ASSERT_EQ(replies.size(), 5u);
  for (const Response& r : replies) {
    SCOPED_TRACE(std::to_string(r.code) + " " + r.body);
    EXPECT_EQ(r.outcome, ApiOutcome::Unreachable);
    EXPECT_FALSE(r.maintenance);
    EXPECT_THAT(r.reason, Not(IsEmpty()));
  }
  EXPECT_EQ(replies[0].code, kNoStatusCode);
  EXPECT_EQ(replies[1].code, 0);  // a DELETE reports curl's status, and none came
  EXPECT_THAT(replies[2].reason, HasSubstr("certificate"));
  EXPECT_EQ(replies[3].code, kNoStatusCode);  // half a reply never passes for its 200
  EXPECT_EQ(replies[4].reason, "odd reply");

  Api unconfigured;
  std::vector<Reply<RoomResponseData>> rooms;
  unconfigured.FindRoom([&](const Reply<RoomResponseData>& r) { rooms.push_back(r); });
  unconfigured.Pump();
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0].outcome, ApiOutcome::Offline);
  EXPECT_FALSE(rooms[0].value);
  EXPECT_THAT(rooms[0].reason, StartsWith("the game server is not configured (missing server_url"));
}

// Ok promises the caller its record: a success whose body is not the record is no
// answer, and an array reply must really be an array.
TEST(ApiResult, OkCarriesTheParsedReplyRecord) {
  HttpsTestServer server;
  std::string room, board;
  server.On("GET", "/rooms/find", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(room, "application/json");
  });
  server.On("GET", "/leaderboards/5", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(board, "application/json");
  });
  server.On("GET", "/promos/4/background", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("not a picture", "image/png");
  });
  server.Start();
  Api api(SettingsFor(server));
  auto findRoom = [&](std::string body) {
    room = std::move(body);
    Reply<RoomResponseData> reply;
    api.FindRoom([&](const Reply<RoomResponseData>& r) { reply = r; });
    Drain(api);
    return reply;
  };
  auto leaderboard = [&](std::string body) {
    board = std::move(body);
    Reply<LeaderboardsResponseData> reply;
    api.Leaderboards(5, 0, 20, std::nullopt, [&](const Reply<LeaderboardsResponseData>& r) { reply = r; });
    Drain(api);
    return reply;
  };

  const auto found = findRoom(R"({"id":8,"max_players":4,"track":5,"unknown":true})");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->id, 8u);
  EXPECT_EQ(found->track, 5u);
  for (const char* unreadable : {"<html>200 OK</html>", R"({"id":"eight"})", "[]"}) {
    const auto r = findRoom(unreadable);
    EXPECT_EQ(r.outcome, ApiOutcome::Unreachable) << unreadable;
    EXPECT_FALSE(r.value) << unreadable;
    EXPECT_EQ(r.code, 200);
    EXPECT_THAT(r.reason, StartsWith("the reply could not be read: ")) << unreadable;
  }

  const auto rows = leaderboard(R"([{"rank":1,"player":"Ann","time":61000}])");
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->items.size(), 1u);
  EXPECT_EQ(rows->items[0].player, "Ann");
  // Text that would read as an object if it were pasted after '{"items":'.
  EXPECT_EQ(leaderboard(R"([{"rank":1}], "items": [])").outcome, ApiOutcome::Unreachable);
  EXPECT_EQ(leaderboard(R"({"items":[]})").outcome, ApiOutcome::Unreachable);

  TextureResponse picture;
  api.PromoBackground(4, [&](const TextureResponse& r) { picture = r; });
  Drain(api);
  EXPECT_EQ(picture.code, 200);
  EXPECT_EQ(picture.outcome, ApiOutcome::Unreachable);
  EXPECT_FALSE(picture.decoded);
}

}  // namespace
}  // namespace Redirar
