/*
 * Binds the HTTP routes to calls on the game. Named stores a handler's route in the thread's
 * request context, and Serve runs the work and turns what it throws into a reply. Inside, path,
 * query and body are read into typed values, `acting` checks the player key where a route needs
 * one, and the game's Reply goes out through Send. Readers and key checks refuse by throwing, so
 * they must come before the game call that changes anything.
 */
#include "http/routes.h"

#include <filesystem>

#include <spdlog/spdlog.h>

#include <regex>

#include "http/request_context.h"
#include "http/request_fields.h"

namespace Redirar::Server::Http {
namespace {

using Domain::Game;
using Domain::Refusal;
using Domain::Reply;
using httplib::Request;
using httplib::Response;

constexpr std::size_t kMaxNickname = 64;
// One hour, 3,600,000 ms; it caps race times and split times alike.
constexpr std::int64_t kMaxRaceMs = 60LL * 60 * 1000;
constexpr std::int64_t kMaxCountry = 100000;
constexpr std::int64_t kMaxPageSize = 100;
constexpr std::int64_t kMaxOffset = 100000000;

void Send(Response& res, const Reply& r) {
  res.status = r.status;
  res.set_content(r.body.dump(), "application/json");
}

// Runs one handler and turns every way it can fail into a reply. `on_error`
// lets an endpoint whose reply the game reads without its code shape the body.
template <typename Fn>
void Serve(Response& res, Fn fn, const std::function<std::string(const std::string&)>& on_error = nullptr) {
  // Overwrites the status and body the handler may have set before it threw. `on_error` runs after
  // the status is set and may add headers of its own.
  auto fail = [&](int status, const std::string& reason) {
    res.status = status;
    res.set_content(on_error ? on_error(reason) : ErrorBody(reason), "application/json");
  };
  try {
    fn();
  } catch (const Refusal& r) {
    // A refusal brings its own status and a text meant for the client. The failures below keep
    // their detail in the log and send a fixed text instead. Catches are tried in order, so the
    // general one has to stay last.
    fail(r.status(), r.what());
  } catch (const Store::StoreError& e) {
    CurrentRequest().store_error = true;
    spdlog::error("store: {}", e.what());
    fail(503, "store unavailable, try again");
  } catch (const std::exception& e) {
    spdlog::error("request failed: {}", e.what());
    fail(500, "internal error");
  }
}

// `i` counts the groups of the route's pattern from 1; match 0 is the whole path.
std::int64_t PathInt(const Request& req, std::size_t i, const char* name) {
  return IntValue(req.matches[static_cast<int>(i)], name, 0, kMaxInt32);
}

// The id is noted as soon as it parses, before any key check, so the request context names the
// player even when the request is then refused.
std::int64_t PathPlayer(const Request& req, std::size_t i) { return NotePlayer(PathInt(req, i, "player id")); }

// A body's user starts at 1, while PathPlayer lets 0 through.
std::int64_t BodyPlayer(const Json& j) { return NotePlayer(IntField(j, "user", 1, kMaxInt32)); }

// Marks the request with its route for the log line and the metrics.
template <typename Fn>
httplib::Server::Handler Named(const char* route, Fn fn) {
  // Only the pointer to the route is kept, here and in the context, so it must point to text that
  // outlives the server, as a string literal does. It is set before `fn` runs, so a failed request
  // still counts under its route.
  return [route, fn](const Request& req, Response& res) {
    CurrentRequest().route = route;
    fn(req, res);
  };
}

// Refuses only a value that is absent; one that is present but empty is left to the reader that
// parses it.
std::string Query(const Request& req, const char* name) {
  if (!req.has_param(name)) throw Refusal(400, std::string("missing query value ") + name);
  return req.get_param_value(name);
}

// An absent country and an empty one both mean no country, while "0" is a value like other
// numbers.
std::optional<std::int64_t> OptionalCountry(const Request& req) {
  std::string c = req.has_param("country") ? req.get_param_value("country") : "";
  if (c.empty()) return std::nullopt;
  return IntValue(c, "country", 0, kMaxCountry);
}

// The value must be given: a missing flag is refused with 400, not read as false.
bool Flag(const Request& req, const char* name) { return IntValue(Query(req, name), name, 0, 1) == 1; }

// The games-service proof a request carries; empty for none. It is a secret of the
// player's, checked like a key, so its size is bounded and it is never logged.
std::string Proof(const Request& req) {
  std::string proof = req.has_header(kGamesServiceProofHeader) ? req.get_header_value(kGamesServiceProofHeader) : "";
  if (proof.size() > 256) throw Refusal(400, "the games-service proof is too long");
  return proof;
}

// The optional "token" of a rewarded advert's claim.
std::optional<std::string> AdvertTokenField(const Json& j) {
  // Leaving the token out is allowed, but a token that is present must be a non-empty text of at
  // most 64 bytes.
  if (!j.contains("token")) return std::nullopt;
  return TextField(j, "token", 64, false);
}

// `device` selects which of the two ids names the account; the other must be empty. With `device`
// true, a device_id of "abc" and a gid of "" pass, while a gid of "x" is refused.
Domain::CreateUser ReadCreateUser(const std::string& body, bool device) {
  Json j = ParseObject(body);
  Domain::CreateUser u;
  u.gid = TextField(j, "gid", 128);
  u.device_id = TextField(j, "device_id", 128);
  if (device ? u.device_id.empty() : u.gid.empty())
    throw Refusal(400, device ? "device_id must be set" : "gid must be set");
  if (device ? !u.gid.empty() : !u.device_id.empty())
    throw Refusal(400, device ? "gid must be empty for a device account" : "device_id must be empty");
  // Called for its refusal alone: TextField has only bounded the length, and this also rules out
  // spaces and characters that are not printable ASCII.
  IdValue(device ? u.device_id : u.gid, device ? "device_id" : "gid");
  u.nickname = TextField(j, "nickname", kMaxNickname, false);
  // An empty nickname is already refused above; this catches one made of spaces only.
  if (u.nickname.find_first_not_of(' ') == std::string::npos) throw Refusal(400, "nickname must not be blank");
  // The country comes as text in the body, so it is read twice: "44" passes as a short string and
  // then becomes the number 44.
  u.country = IntValue(TextField(j, "country", 8), "country", 0, kMaxCountry);
  u.profile = TextField(j, "profile", 64 * 1024);
  // The starting tracks come from the server's catalogue; the list is only checked for shape.
  IntListField(j, "unlocked_tracks", 1000, 0, 4294967295LL);
  return u;
}

// The upper bound is the largest unsigned 32-bit number, which is why these values are held in 64
// bits. The braces fill SkinValue by position, so their order must follow its members.
Domain::SkinValue ReadSkin(const Json& j, const char* key) {
  const Json& s = ObjectField(j, key);
  return {IntField(s, "decal", 0, 4294967295LL), IntListField(s, "colors", 4, 0, 4294967295LL),
          IntField(s, "addon", 0, 4294967295LL)};
}

// Each split is a time since the start, not the length of a section. With a race time of 90000,
// the splits 30000, 60000, 90000 pass; 30000, 20000 is refused because it falls, and 95000 because
// it passes the end. Equal neighbours and an empty list are accepted.
std::vector<std::int64_t> ReadSplits(const Json& j, std::int64_t time) {
  auto splits = IntListField(j, "split_times", 64, 1, kMaxRaceMs);
  std::int64_t previous = 0;
  for (auto s : splits) {
    if (s < previous || s > time) throw Refusal(400, "split_times must rise and stay within the race time");
    previous = s;
  }
  return splits;
}

// The device's local date and time, checked for form only.
std::string DeviceDate(const std::string& text) {
  // Static, so the pattern is compiled once, on first use. The offset may begin with a space
  // because a raw "+" in a query value decodes to one: "+02:00" arrives as " 02:00".
  static const std::regex date(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}([+\- ]\d{2}:?\d{2}|Z))");
  if (!std::regex_match(text, date)) throw Refusal(400, "date must be yyyy-MM-ddTHH:mm:ss+hh:mm");
  return text;
}

Domain::FinishedRace ReadFinishedRace(const std::string& body) {
  Json j = ParseObject(body);
  Domain::FinishedRace r;
  r.user = BodyPlayer(j);
  r.track = IntField(j, "track", 0, kMaxInt32);
  r.time = IntField(j, "time", 1, kMaxRaceMs);
  // Needs r.time, so the time has to be read first.
  r.split_times = ReadSplits(j, r.time);
  // What the game claims it earned is checked for shape only: the server pays from its own rules.
  for (const Json& t : ArrayField(j, "trophies", 4))
    if (!t.is_string()) throw Refusal(400, "trophies entry must be a string");
  for (const Json& c : ArrayField(j, "coins", 4))
    if (!c.is_object()) throw Refusal(400, "coins entry must be an object");
  r.ghost = TextField(j, "ghost", 2 * 1024 * 1024);
  return r;
}

}  // namespace

// Built through Json so that quotes and control characters in the reason come out escaped.
std::string ErrorBody(const std::string& reason) { return Json{{"error", reason}}.dump(); }

// The handlers hold `game` by reference, so it must outlive the server. A route that does not call
// `acting` never looks at the player key.
void AddRoutes(httplib::Server& s, Game& game, RouteOptions options) {
  // Checks, before anything changes, that the request may act for `user`; returns it.
  // The handlers outlive this function, so each keeps its own copy.
  auto acting = [&game, options](const Request& req, std::int64_t user) {
    // A missing header stays nullopt, so Authorize can tell it from a header that is present but
    // empty.
    std::optional<std::string> key;
    if (req.has_header(kPlayerKeyHeader)) key = req.get_header_value(kPlayerKeyHeader);
    // Nothing is returned to test, so a refusal has to arrive as an exception. Because the lambda
    // returns the user, it can stand as an argument of a game call and is then sure to run before
    // that call.
    game.Authorize(user, key, options.accept_keyless);
    return user;
  };
  s.Get(R"(/users/([^/]+)/googleplay)", Named("GET /users/{}/googleplay", [&](const Request& req, Response& res) {
    Serve(res, [&] {
      Send(res, game.GooglePlayUser(IdValue(req.matches[1], "games-service id"), Proof(req)));
    });
  }));
  s.Get(R"(/users/([^/]+)/device)", Named("GET /users/{}/device", [&](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.DeviceUser(IdValue(req.matches[1], "device id"))); });
  }));
  s.Post("/users", Named("POST /users", [&](const Request& req, Response& res) {
    Serve(res, [&] {
      Domain::CreateUser u = ReadCreateUser(req.body, false);
      // The proof travels in a header, not in the body, so ReadCreateUser cannot fill it in.
      u.proof = Proof(req);
      Send(res, game.Create(u));
    });
  }));
  // Must be registered before POST /users/{}: the server takes the first pattern that matches, and
  // that one would read "devices" as a player id.
  s.Post("/users/devices", Named("POST /users/devices", [&](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.Create(ReadCreateUser(req.body, true))); });
  }));
  s.Post(R"(/users/([^/]+)/links)", Named("POST /users/{}/links", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      auto user = PathPlayer(req, 1);
      Json j = ParseObject(req.body);
      // The body is read before the key is checked, so a malformed one gets 400 whatever key came
      // with it.
      std::string gid = IdValue(TextField(j, "gid", 128, false), "gid");
      Send(res, game.Link(acting(req, user), gid, Proof(req)));
    });
  }));
  s.Post(R"(/users/([^/]+))", Named("POST /users/{}", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      auto user = PathPlayer(req, 1);
      Json j = ParseObject(req.body);
      std::string profile = TextField(j, "profile", 2 * 1024 * 1024);
      Send(res, game.UpdateProfile(acting(req, user), profile));
    });
  }));
  s.Get(R"(/intros/([^/]+))", Named("GET /intros/{}", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      auto user = PathPlayer(req, 1);
      // The device's local time is only checked for form; the server keeps its own clock.
      DeviceDate(Query(req, "date"));
      Send(res, game.Intro(acting(req, user)));
    });
  }));
  s.Post("/finishedraces", Named("POST /finishedraces", [&, acting, drill = options.fail_uploads_while](
                                                           const Request& req, Response& res) {
    // The file is looked for on each upload, so creating or deleting it switches the drill without
    // a restart. An empty path turns the drill off. The reply goes out before the body is parsed,
    // so nothing is stored.
    if (!drill.empty() && std::filesystem::exists(drill)) {
      res.status = 500;
      res.set_content(ErrorBody("failure drill"), "application/json");
      return;
    }
    Serve(res, [&] {
      auto race = ReadFinishedRace(req.body);
      // The returned id is not needed, since the race already holds it; the call is here to stop
      // the request before Finish.
      acting(req, race.user);
      Send(res, game.Finish(race));
    });
  }));
  s.Get(R"(/positions/([^/]+)/tracks/([^/]+))", Named("GET /positions/{}/tracks/{}", [&](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.TrackPosition(PathPlayer(req, 1), PathInt(req, 2, "track id"))); });
  }));
  s.Get(R"(/positions/([^/]+)/trophies)", Named("GET /positions/{}/trophies", [&](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.TrophiesPosition(PathPlayer(req, 1))); });
  }));
  s.Get(R"(/trophies/([^/]+)/seen)", Named("GET /trophies/{}/seen", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.TrophiesSeen(acting(req, PathPlayer(req, 1)))); });
  }));
  s.Get(R"(/leaderboards/([^/]+))", Named("GET /leaderboards/{}", [&](const Request& req, Response& res) {
    // The game reads this reply as a list whatever its code, so a refusal still
    // sends an empty list; the reason travels in a header.
    Serve(
        res,
        [&] {
          auto track = PathInt(req, 1, "track id");
          auto offset = IntValue(Query(req, "offset"), "offset", 0, kMaxOffset);
          // A limit outside 1 to 100 is refused, not clamped: 101 gets status 400 with the empty
          // list as its body.
          auto limit = IntValue(Query(req, "limit"), "limit", 1, kMaxPageSize);
          Send(res, game.Leaderboard(track, offset, limit, OptionalCountry(req)));
        },
        [&](const std::string& reason) {
          res.set_header("X-Redirar-Error", reason);
          return std::string("[]");
        });
  }));
  s.Get("/leaderboard/multiplayer", Named("GET /leaderboard/multiplayer", [&](const Request& req, Response& res) {
    Serve(
        res,
        [&] {
          // The player comes from the query here, so it is noted by hand; PathPlayer and
          // BodyPlayer do that themselves.
          auto user = NotePlayer(IntValue(Query(req, "user_id"), "user_id", 0, kMaxInt32));
          auto offset = IntValue(Query(req, "offset"), "offset", 0, kMaxOffset);
          auto limit = IntValue(Query(req, "limit"), "limit", 1, kMaxPageSize);
          Send(res, game.MultiplayerLeaderboard(user, offset, limit, OptionalCountry(req)));
        },
        [](const std::string& reason) {
          // This endpoint answers with an object, so the reason fits in the body, next to an empty
          // board and zero counts.
          return Json{{"error", reason}, {"leaderboard", Json::array()}, {"user", Json::object()},
                      {"total_user_count", 0}, {"country_user_count", 0}}
              .dump();
        });
  }));
  s.Get(R"(/ghosts/([^/]+)/tracks/([^/]+))", Named("GET /ghosts/{}/tracks/{}", [&](const Request& req, Response& res) {
    Serve(res, [&] {
      // `rank` (with `country` for a national board) adds that row's lap as the rival.
      std::optional<Domain::Game::BoardPlace> rival;
      // Without `rank` there is no rival, and `country` is not looked at. Ranks count from 1 and
      // offsets from 0, so the cap is one higher: offset 100000000 is rank 100000001.
      if (req.has_param("rank"))
        rival = Domain::Game::BoardPlace{IntValue(req.get_param_value("rank"), "rank", 1, kMaxOffset + 1),
                                         OptionalCountry(req)};
      // C++ leaves the order in which these arguments are evaluated open, so when two values are
      // bad, either may be the one reported.
      Send(res, game.Ghosts(PathPlayer(req, 1), PathInt(req, 2, "track id"), Flag(req, "pb"),
                            Flag(req, "wr"), Flag(req, "nr"), rival));
    });
  }));
  s.Post("/transactions", Named("POST /transactions", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      Json j = ParseObject(req.body);
      Domain::Purchase p;
      p.user = BodyPlayer(j);
      // May be negative. The range is symmetric, so the value still fits 32 bits with its sign
      // turned.
      p.value = IntField(j, "value", -kMaxInt32, kMaxInt32);
      p.type = TextField(j, "type", 32);
      const Json& data = ObjectField(j, "data");
      // For these types the type is also the key of the item: "track" reads data.track. Other
      // types go to the game with `item` left as it was constructed.
      if (p.type == "track" || p.type == "difficulty" || p.type == "decal" || p.type == "color" || p.type == "addon")
        p.item = IntField(data, p.type.c_str(), 0, 4294967295LL);
      acting(req, p.user);
      Send(res, game.Transaction(p));
    });
  }));
  s.Post("/transactions/purchases", Named("POST /transactions/purchases", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      Json j = ParseObject(req.body);
      Domain::CoinPurchase p;
      p.user = BodyPlayer(j);
      p.value = IntField(j, "value", 0, kMaxInt32);
      if (TextField(j, "type", 32) != "in-app-purchase") throw Refusal(400, "type must be in-app-purchase");
      const Json& data = ObjectField(j, "data");
      p.product = IdValue(TextField(data, "product", 64, false), "product");
      // The cap is passed to both readers because IdValue stops at 128 by default and would refuse
      // an id of 200 characters.
      p.transaction = IdValue(TextField(data, "transaction", 256, false), "transaction", 256);
      p.payload = TextField(data, "payload", 16 * 1024);
      acting(req, p.user);
      Send(res, game.PurchaseCoins(p));
    });
  }));
  s.Post("/transactions/freecoins", Named("POST /transactions/freecoins", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      Json j = ParseObject(req.body);
      auto user = BodyPlayer(j);
      std::string datetime = DeviceDate(TextField(j, "datetime", 40));
      // Comes before the log line, so a claim with a refused key is not logged as a claim. A bad
      // advert token is found only afterwards, when the line is already written. The device time
      // can go into the JSON text unescaped because DeviceDate has limited it to digits and a few
      // signs.
      acting(req, user);
      // Kept for support questions only; the server's clock decides.
      spdlog::info(R"({{"event":"free coins claim","player":{},"device_time":"{}"}})", user, datetime);
      Send(res, game.FreeCoins(user, AdvertTokenField(j)));
    });
  }));
  s.Post("/fuels/inits", Named("POST /fuels/inits", [&, acting](const Request& req, Response& res) {
    // Runs from the inside out: parse the body, read and note the user, check the key, then call
    // the game.
    Serve(res, [&] { Send(res, game.InitFuel(acting(req, BodyPlayer(ParseObject(req.body))))); });
  }));
  s.Post("/fuels", Named("POST /fuels", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      Json j = ParseObject(req.body);
      Domain::FuelChange c;
      c.user = BodyPlayer(j);
      c.source = IntField(j, "source", 0, 4294967295LL);
      // Unlike a transaction's value, this range reaches down to -2147483648, the full signed
      // 32-bit range.
      c.amount = IntField(j, "amount", -kMaxInt32 - 1, kMaxInt32);
      acting(req, c.user);
      Send(res, game.Fuel(c, AdvertTokenField(j)));
    });
  }));
  // Must be registered before GET /rooms/{}, whose pattern also matches "/rooms/find" and would
  // refuse "find" as a room id.
  s.Get("/rooms/find", Named("GET /rooms/find", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      auto user = NotePlayer(IntValue(Query(req, "user_id"), "user_id", 0, kMaxInt32));
      Send(res, game.FindRoom(acting(req, user)));
    });
  }));
  s.Get(R"(/rooms/([^/]+)/racetimes)", Named("GET /rooms/{}/racetimes", [&](const Request& req, Response& res) {
    // Read as a list whatever the code, like the leaderboards.
    Serve(
        res, [&] { Send(res, game.RoomTimes(PathInt(req, 1, "room id"))); },
        [&](const std::string& reason) {
          res.set_header("X-Redirar-Error", reason);
          return std::string("[]");
        });
  }));
  s.Post(R"(/rooms/([^/]+)/racetimes)", Named("POST /rooms/{}/racetimes", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      Domain::RoomTime t;
      // The room comes from the path and the player from the body; a bad room id is refused before
      // the body is parsed.
      t.room = PathInt(req, 1, "room id");
      Json j = ParseObject(req.body);
      t.user = BodyPlayer(j);
      t.time = IntField(j, "time", 1, kMaxRaceMs);
      t.split_times = ReadSplits(j, t.time);
      t.ghost = TextField(j, "ghost", 2 * 1024 * 1024);
      acting(req, t.user);
      Send(res, game.PostRoomTime(t));
    });
  }));
  s.Delete(R"(/rooms/([^/]+)/users/([^/]+))", Named("DELETE /rooms/{}/users/{}", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      // Read into a local first, so a bad room id is reported before the player is read or the key
      // checked.
      auto room = PathInt(req, 1, "room id");
      Send(res, game.LeaveRoom(room, acting(req, PathPlayer(req, 2))));
    });
  }));
  s.Get(R"(/rooms/([^/]+)/finish)", Named("GET /rooms/{}/finish", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      auto room = PathInt(req, 1, "room id");
      auto user = NotePlayer(IntValue(Query(req, "user_id"), "user_id", 0, kMaxInt32));
      Send(res, game.FinishRoom(room, acting(req, user)));
    });
  }));
  // The group stops at a slash, so this pattern cannot take "/rooms/5/finish" or
  // "/rooms/5/racetimes".
  s.Get(R"(/rooms/([^/]+))", Named("GET /rooms/{}", [&](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.GetRoom(PathInt(req, 1, "room id"))); });
  }));
  s.Get(R"(/customizations/([^/]+)/unlocked)", Named("GET /customizations/{}/unlocked", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.Unlocked(acting(req, PathPlayer(req, 1)))); });
  }));
  s.Get(R"(/customizations/([^/]+))", Named("GET /customizations/{}", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.GetSkins(acting(req, PathPlayer(req, 1)))); });
  }));
  s.Post(R"(/customizations/([^/]+))", Named("POST /customizations/{}", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      auto user = PathPlayer(req, 1);
      Json j = ParseObject(req.body);
      // Braces evaluate from left to right, so the first faulty part in this order is the one
      // reported. The order must also match the members of Skins.
      Domain::Skins skins{ReadSkin(j, "car_body"), ReadSkin(j, "wheels"), ReadSkin(j, "helmet")};
      Send(res, game.SetSkins(acting(req, user), skins));
    });
  }));
  s.Post("/onesignalusers", Named("POST /onesignalusers", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      Json j = ParseObject(req.body);
      auto user = BodyPlayer(j);
      std::string osid = IdValue(TextField(j, "osid", 128, false), "osid");
      Send(res, game.Subscribe(acting(req, user), osid));
    });
  }));
  s.Delete(R"(/onesignalusers/([^/]+))", Named("DELETE /onesignalusers/{}", [&, acting, keyless = options.accept_keyless](
                                                                                const Request& req, Response& res) {
    Serve(res, [&] {
      auto id = PathInt(req, 1, "subscription id");
      std::int64_t owner = 0;
      try {
        // The path names a subscription, not a player, so the owner has to be looked up before
        // there is anyone to check the key against.
        owner = game.SubscriptionOwner(id);
      } catch (const Refusal& r) {
        // Only its owner may learn whether a subscription exists: an id that nobody
        // holds is refused as a key that is not the owner's would be (unless keyless
        // requests are let in, when the answer tells nobody anything new).
        if (r.status() != 404 || (keyless && !req.has_header(kPlayerKeyHeader))) throw;
        // The two cases look alike only while this status and text equal those of a real key
        // refusal, so a change to one must be made to the other.
        throw Refusal(401, req.has_header(kPlayerKeyHeader) ? "wrong player key"
                                                             : "this request needs the player's key (X-Player-Key)");
      }
      // The owner is noted only now, so the context has no player for an id that nobody holds.
      acting(req, NotePlayer(owner));
      Send(res, game.Unsubscribe(id));
    });
  }));
  s.Get(R"(/promos/([^/]+)/next)", Named("GET /promos/{}/next", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] { Send(res, game.NextPromo(acting(req, PathPlayer(req, 1)))); });
  }));
  s.Get(R"(/promos/([^/]+)/background)", Named("GET /promos/{}/background", [&](const Request& req, Response& res) {
    Serve(res, [&] {
      auto [hex, type] = game.PromoBackground(PathInt(req, 1, "promotion id"));
      std::string bytes;
      bytes.reserve(hex.size() / 2);
      // Two hex digits make one byte: "0aff" becomes the bytes 10 and 255. An odd last digit is
      // dropped, and a pair such as "zz" makes stoi throw, which Serve answers with 500.
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      // Send would label the body as JSON, so the status and the content type are set by hand,
      // once the whole image has been decoded.
      res.status = 200;
      res.set_content(bytes, type.c_str());
    });
  }));
  s.Post("/promos", Named("POST /promos", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      Json j = ParseObject(req.body);
      auto promo = IntField(j, "promo", 1, kMaxInt32);
      auto user = BodyPlayer(j);
      // The range 1 to 1 means that one request reports exactly one view, with at most one click.
      auto views = IntField(j, "views", 1, 1);
      auto clicks = IntField(j, "clicks", 0, 1);
      Send(res, game.PromoView(promo, acting(req, user), views, clicks));
    });
  }));
  s.Post(R"(/promos/([^/]+)/tokens)", Named("POST /promos/{}/tokens", [&, acting](const Request& req, Response& res) {
    Serve(res, [&] {
      // Uses IntValue directly because PathInt would let 0 through, and a promo here starts at 1,
      // as in POST /promos.
      auto promo = IntValue(req.matches[1], "promo", 1, kMaxInt32);
      Send(res, game.AdvertToken(promo, acting(req, BodyPlayer(ParseObject(req.body)))));
    });
  }));
}

}  // namespace Redirar::Server::Http
