// A corpus of malformed and hostile requests against every endpoint that
// changes something: each gets a 4xx with a reason, and the store is exactly
// as it was before the corpus ran.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "load_client.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/server_process.h"

namespace Redirar::Tests {
namespace {

using nlohmann::json;
using Server::Store::TestDatabase;

// Every row of every table, as text.
std::string Snapshot(const std::string& url) {
  // Opens its own store on the same URL beside the running server, so the text comes from what is
  // in the database and not from anything the server process remembers.
  auto store = Server::Store::Store::Open(url, 1);
  std::string out;
  store->database().Transact(false, [&](Server::Store::SqlTransaction& tx) {
    // The list is kept by hand. A table that is not named here is not compared, so a new table
    // that requests can change has to be added.
    for (const char* table : {"users", "times", "trophies", "owned", "ledger", "fuel_ledger", "purchases", "rooms",
                              "room_members", "promos", "promo_views", "onesignal", "server_settings"}) {
      out += std::string("# ") + table + "\n";
      // Sorting by the first two columns keeps row order from differing between two snapshots of
      // the same data. It also means every table listed needs at least two columns.
      for (const auto& row : tx.Query(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2")) {
        for (std::size_t i = 0; i < row.cols.size(); ++i) out += row.Text(i) + "|";
        out += "\n";
      }
    }
  });
  return out;
}

// The parameter is the kind of database, so the whole corpus runs once per store.
class BadInput : public ::testing::TestWithParam<TestDatabase::Kind> {};

TEST_P(BadInput, EveryRequestOfTheCorpusGets4xxWithAReasonAndChangesNothing) {
  auto db = TestDatabase::Create(GetParam());
  if (!db) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set: PostgreSQL bad-input test skipped";
  // The rate limit is off because a refusal for too many requests is also a 4xx and would pass for
  // the refusal under test. A room size of 2 leaves the single player waiting, so the room does
  // not start during the corpus.
  Server::Testing::ServerProcess server(REDIRAR_SERVER_BINARY, db->url(), REDIRAR_SERVER_CONTENT,
                                        {"--rate-limit", "0", "--room-size", "2"});
  auto c = server.Client();
  auto created = c->Post("/users/devices", json{{"gid", ""}, {"device_id", "dev-x"}, {"nickname", "X"}, {"country", "1"},
                                                {"profile", ""}, {"unlocked_tracks", {1}}}.dump(), "application/json");
  // The id and the key are read from this reply, so nothing below makes sense without the account.
  ASSERT_EQ(created->status, 201);
  const std::string u = std::to_string(json::parse(created->body)["id"].get<std::int64_t>());
  // The player's own key, so the corpus reaches the rules rather than the key check.
  c->set_default_headers({{"X-Player-Key", json::parse(created->body)["key"].get<std::string>()}});
  // The player sits in a room that is still filling, so room requests reach their rules.
  auto room = c->Get(("/rooms/find?user_id=" + u).c_str());
  ASSERT_EQ(room->status, 201);
  const std::string r = std::to_string(json::parse(room->body)["id"].get<std::int64_t>());
  std::string ghost = GhostOf(44000, 1);
  std::string forged = ghost;
  // Swaps one character in the middle for another of the Base64 alphabet. Length and encoding stay
  // valid, so this ghost can only be refused for its content, unlike the "!!!not base64!!!" case.
  // Choosing B when the character is already A guarantees a real change.
  forged[forged.size() / 2] = forged[forged.size() / 2] == 'A' ? 'B' : 'A';
  // Thirty digits, while a signed 64-bit integer holds at most 19. It is used both as a JSON
  // amount and as a query parameter.
  const std::string huge_number = "123456789012345678901234567890";

  // The body is sent with POST only; GET and DELETE cases leave it empty.
  struct Case { const char* method; std::string path, body; };
  // Bodies are pasted together as text because a JSON builder could not produce the broken ones.
  // Most cases are close to a valid request and differ in one point: the user id in quotes instead
  // of as a number, a positive value for a decal, or a 43000 ms race carrying the ghost of a 44000
  // ms lap.
  const Case corpus[] = {
      {"POST", "/fuels", "{not json"},
      {"POST", "/fuels", "[]"},
      {"POST", "/fuels", R"({"user":")" + u + R"(","source":6,"amount":-1})"},
      {"POST", "/fuels", R"({"user":)" + u + R"(,"source":6,"amount":)" + huge_number + "}"},
      {"POST", "/fuels", R"({"user":)" + u + R"(,"source":6,"amount":-9})"},
      {"POST", "/fuels", R"({"user":)" + u + R"(,"source":5,"amount":3})"},
      {"POST", "/fuels", R"({"user":)" + u + R"(,"source":-6,"amount":-1})"},
      {"POST", "/fuels", R"({"user":999999,"source":6,"amount":-1})"},
      {"POST", "/fuels/inits", R"({"user":1.5})"},
      {"POST", "/fuels/inits", R"({"user":0})"},
      {"POST", "/transactions", R"({"user":)" + u + R"(,"value":500,"type":"decal","data":{"decal":8}})"},
      {"POST", "/transactions", R"({"user":)" + u + R"(,"value":-1,"type":"decal","data":{"decal":8}})"},
      {"POST", "/transactions", R"({"user":)" + u + R"(,"value":-100,"type":"decal","data":{"decal":77}})"},
      {"POST", "/transactions", R"({"user":)" + u + R"(,"value":-100,"type":"decal","data":"8"})"},
      {"POST", "/transactions/purchases", R"({"user":)" + u + R"(,"value":6000,"type":"in-app-purchase","data":{"product":"coins6000","transaction":"T1","payload":"{}"}})"},
      {"POST", "/transactions/purchases", R"({"user":)" + u + R"(,"value":-6000,"type":"in-app-purchase","data":{"product":"coins6000","transaction":"T1","payload":"{}"}})"},
      {"POST", "/transactions/purchases", R"({"user":)" + u + R"(,"value":100000,"type":"in-app-purchase","data":{"product":"coins2000","transaction":"T2","payload":"x"}})"},
      {"POST", "/transactions/purchases", R"({"user":)" + u + R"(,"value":2000,"type":"in-app-purchase","data":{"product":"coins2000","transaction":"T 3","payload":"x"}})"},
      {"POST", "/transactions/freecoins", R"({"user":)" + u + R"(,"datetime":"yesterday"})"},
      {"POST", "/transactions/freecoins", R"({"user":)" + u + "}"},
      {"POST", "/finishedraces", R"({"user":)" + u + R"(,"track":1,"time":44000,"split_times":[],"trophies":[],"coins":[],"ghost":")" + forged + R"("})"},
      {"POST", "/finishedraces", R"({"user":)" + u + R"(,"track":1,"time":44000,"split_times":[],"trophies":[],"coins":[],"ghost":"!!!not base64!!!"})"},
      {"POST", "/finishedraces", R"({"user":)" + u + R"(,"track":1,"time":43000,"split_times":[],"trophies":["Gold"],"coins":[],"ghost":")" + ghost + R"("})"},
      {"POST", "/finishedraces", R"({"user":)" + u + R"(,"track":404,"time":44000,"split_times":[],"trophies":[],"coins":[],"ghost":""})"},
      {"POST", "/finishedraces", std::string(3 * 1024 * 1024, '{')},
      {"POST", "/rooms/" + r + "/racetimes", R"({"user":)" + u + R"(,"time":500,"split_times":[],"ghost":""})"},
      {"POST", "/rooms/" + r + "/racetimes", R"({"user":)" + u + R"(,"time":-5,"split_times":[],"ghost":""})"},
      {"POST", "/rooms/" + r + "/racetimes", R"({"user":)" + u + R"(,"time":44000,"split_times":[],"ghost":")" + forged + R"("})"},
      {"POST", "/rooms/999999/racetimes", R"({"user":)" + u + R"(,"time":500,"split_times":[],"ghost":""})"},
      {"GET", "/rooms/" + r + "/finish?user_id=" + u, ""},
      {"GET", "/rooms/abc/finish?user_id=" + u, ""},
      {"GET", "/rooms/find?user_id=" + huge_number, ""},
      {"GET", "/rooms/find?user_id=-1", ""},
      {"DELETE", "/rooms/999999/users/" + u, ""},
      {"DELETE", "/rooms/" + r + "/users/999999", ""},
      {"POST", "/users/" + u, R"({"profile":"@@@@"})"},
      {"POST", "/users/" + u + "/links", R"({"gid":""})"},
      {"POST", "/customizations/" + u, R"({"car_body":{"decal":8,"colors":[1,2,3],"addon":1},"wheels":{},"helmet":{}})"},
      {"POST", "/promos", R"({"promo":1,"user":)" + u + R"(,"views":1,"clicks":0})"},
      {"POST", "/onesignalusers", R"({"user":)" + u + R"(,"osid":"a\u0001b"})"},
  };
  // Taken after the set-up, so the account and its room are in both snapshots and only the corpus
  // can make them differ.
  std::string before = Snapshot(db->url());
  for (const Case& k : corpus) {
    // Any method other than GET and DELETE is sent as POST, so a case with a new method needs its
    // own branch here.
    auto res = std::string(k.method) == "GET"      ? c->Get(k.path.c_str())
               : std::string(k.method) == "DELETE" ? c->Delete(k.path.c_str())
                                                   : c->Post(k.path.c_str(), k.body, "application/json");
    // Stops the test when no reply came, since the checks below read through the result.
    ASSERT_TRUE(res) << k.path;
    // Shortens the body for failure messages; one case is 3 MiB of braces.
    std::string shown = k.body.size() > 200 ? k.body.substr(0, 200) + "..." : k.body;
    // Together with the next check this accepts 400 to 499. A 5xx counts as a failure even if the
    // store stays unchanged.
    EXPECT_GE(res->status, 400) << k.method << " " << k.path << " " << shown;
    EXPECT_LT(res->status, 500) << k.method << " " << k.path << " " << shown << " -> " << res->body;
    // With exceptions turned off, a reply that is not JSON becomes a discarded value. That is not
    // an object, so the case fails with its path and text instead of ending the test with a throw.
    auto reply = json::parse(res->body, nullptr, false);
    EXPECT_TRUE(reply.is_object() && reply.contains("error")) << k.path << " -> " << res->body;
  }
  // Compared once after the last case, so a difference shows which rows changed but not which
  // request did it. To find it, take a snapshot inside the loop.
  EXPECT_EQ(Snapshot(db->url()), before);
}

// The kind's name becomes the suffix of the test name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, BadInput,
                         ::testing::Values(TestDatabase::Kind::SQLite, TestDatabase::Kind::PostgreSQL),
                         [](const auto& info) { return std::string(Server::Store::KindName(info.param)); });

}  // namespace
}  // namespace Redirar::Tests
