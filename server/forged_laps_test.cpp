// Forged uploads against the real server with the shipped tracks, trophies and car: each
// is refused with what is wrong with it, and the laps the game really drives still pay.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/headless_race.h"
#include "domain/catalogue.h"
#include "domain/lap_check.h"
#include "engine/device.h"
#include "engine/test_support.h"
#include "model/track_time.h"
#include "progress/trophy_ghosts.h"
#include "saves/base64.h"
#include "saves/ghost_file.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/lap_ghost.h"
#include "testing/server_process.h"
#include "testing/shipped_catalogue.h"

namespace Redirar::Server {
namespace {

using nlohmann::json;

const Domain::Catalogue& Shipped() { return Testing::ShippedCatalogue(); }

// Packs a lap the way CheckGhost unpacks it, so an altered lap still reads as a well-formed file
// and is judged on its contents.
std::string Encode(const CarDataCollection& lap) {
  Kestrix::Saves::GhostFile file(lap, Kestrix::Saves::GhostFileCompression::LZ4);
  return Kestrix::Saves::EncodeBase64(Kestrix::Saves::GhostFileSerializer::Default().serialize(file));
}

// The inverse of Encode, used to get samples that a test can alter from a ghost already in upload
// form.
CarDataCollection Decode(const std::string& base64) {
  return Kestrix::Saves::GhostFileSerializer::Default().deserialize(Kestrix::Saves::DecodeBase64(base64)).ghost;
}

// The lap's own race time in whole milliseconds. CheckGhost allows the uploaded time to differ
// from the last sample by 1 ms at most.
std::int64_t Ms(const CarDataCollection& lap) { return TrackTime(lap.GetRaceTime()).ToMilliseconds(); }

// The split times a race of this lap would send: its own crossings, so that a forged lap
// is refused for its forgery and not for its splits.
std::vector<std::int64_t> OwnSplits(std::int64_t track, const CarDataCollection& lap) {
  // CheckLap's verdict is dropped here: only the crossings it fills in are wanted, and the server
  // gives its own verdict on the lap later.
  std::vector<float> crossings;
  Domain::CheckLap(*Shipped().FindTrack(track)->layout, lap, Ms(lap), &crossings);
  std::vector<std::int64_t> out;
  // The last crossing is the finish, which is not a split. Crossings at 20.5, 41.25 and 61.0 s
  // give splits 20500 and 41250. Writing i + 1 on the left keeps an empty list from wrapping
  // size() - 1 around.
  for (std::size_t i = 0; i + 1 < crossings.size(); ++i) out.push_back(std::lround(crossings[i] * 1000.0f));
  return out;
}

using Testing::Resampled;

// Gives each test its own database with a real server process on it, plus a second connection to
// the same database. Uploads go through HTTP as a client's would, while purchases and coin
// balances are written and read directly in the store.
class ForgedLapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Store::TestDatabase::Create(Store::TestDatabase::Kind::SQLite);
    server_ = std::make_unique<Testing::ServerProcess>(REDIRAR_SERVER_BINARY, db_->url(), REDIRAR_CONTENT_DIR,
                                                       std::vector<std::string>{"--accept-keyless-requests"});
    store_ = Store::Store::Open(db_->url(), 1);
  }

  // A new device account; with `everything`, it has bought every track.
  std::int64_t NewPlayer(bool everything = true) {
    // The counter keeps names and device ids distinct. The forgery test also takes it for the
    // newest account's id, so accounts must be made only here, one at a time, in a fresh database.
    const std::string name = "Driver" + std::to_string(++players_);
    auto r = server_->Client()->Post("/users/devices",
                                     json{{"gid", ""}, {"device_id", "device-" + name}, {"nickname", name},
                                          {"country", "3"}, {"profile", ""}, {"unlocked_tracks", {1}}}
                                         .dump(),
                                     "application/json");
    EXPECT_EQ(r->status, 201) << r->body;
    const auto id = json::parse(r->body).at("id").get<std::int64_t>();
    // Ownership is written straight to the store, with no purchase involved, so the balance stays
    // at 0 and a later check for 0 coins is meaningful.
    if (everything)
      store_->Write([&](Store::StoreTx& tx) {
        for (const Domain::Track& t : Shipped().tracks()) tx.AddOwned(id, "track", t.id);
      });
    return id;
  }

  // Sends time, splits and ghost just as given, so a test can make them contradict each other. The
  // trophies and coins a client would claim are left empty, as the server works out the payout
  // itself.
  httplib::Result Upload(std::int64_t user, std::int64_t track, std::int64_t ms, const std::vector<std::int64_t>& splits,
                         const std::string& ghost) {
    return server_->Client()->Post("/finishedraces",
                                   json{{"user", user}, {"track", track}, {"time", ms}, {"split_times", splits},
                                        {"trophies", json::array()}, {"coins", json::array()}, {"ghost", ghost}}
                                       .dump(),
                                   "application/json");
  }
  // Takes time and splits from the lap itself, leaving the lap as the one thing that can be
  // refused.
  httplib::Result Upload(std::int64_t user, std::int64_t track, const CarDataCollection& lap) {
    return Upload(user, track, Ms(lap), OwnSplits(track, lap), Encode(lap));
  }

  std::int64_t Coins(std::int64_t user) {
    std::int64_t coins = 0;
    store_->Read([&](Store::StoreTx& tx) { coins = tx.UserById(user)->coins; });
    return coins;
  }

  // Members are destroyed in reverse order: the store connection closes first, then the server
  // process goes, and the database both were using goes last.
  std::unique_ptr<Store::TestDatabase> db_;
  std::unique_ptr<Testing::ServerProcess> server_;
  std::unique_ptr<Store::Store> store_;
  int players_ = 0;
};

// Collects the forgeries as deferred uploads with the reason each must be given, then runs them in
// one loop. Each upload makes its own new player, so no forgery is affected by what an earlier
// player owned or drove.
TEST_F(ForgedLapsTest, EveryForgeryIsRefusedWithItsReasonAndPaysNothing) {
  struct Forgery {
    std::string what;
    std::function<httplib::Result()> upload;
    std::string reason;
  };
  std::vector<Forgery> forgeries;
  for (const Domain::Track& t : Shipped().tracks()) {
    for (ShadowType s : {ShadowType::Bronze, ShadowType::Silver, ShadowType::Gold, ShadowType::Platinum}) {
      const CarDataCollection trophy = *LoadShippedTrophyGhost(t.scene, s);
      // Captured by value, because the upload runs after this loop's variables are gone.
      forgeries.push_back({t.scene + " trophy ghost " + std::to_string(static_cast<int>(s)),
                           [=, this] { return Upload(NewPlayer(), t.id, trophy); }, "copies a lap already on the board"});
    }
    const CarDataCollection platinum = *LoadShippedTrophyGhost(t.scene, ShadowType::Platinum);
    // An unchanged platinum ghost is refused as a copy. These resampled ones are no longer copies,
    // so they have to be caught by their speed.
    for (float factor : {0.95f, 0.9f, 0.8f})
      forgeries.push_back({t.scene + " platinum x" + std::to_string(factor),
                           [=, this] { return Upload(NewPlayer(), t.id, Resampled(platinum, factor)); },
                           "faster than it can"});
  }

  // Another player's lap, as the boards hand it out.
  const std::int64_t ana = NewPlayer();
  const Testing::Lap anas = Testing::MakeLap(1, 56000);
  // This must be accepted before the loop below runs: the copy check needs a stored lap to compare
  // with, so the test stops here if it is not.
  ASSERT_EQ(Upload(ana, 1, 56000, anas.splits, anas.ghost)->status, 201);
  forgeries.push_back({"another player's downloaded ghost",
                       [&, this] {
                         // The ghost is fetched as a second player and compared with the one sent,
                         // which shows that the refused upload is exactly what the board hands
                         // out.
                         const std::int64_t bo = NewPlayer();
                         auto got = server_->Client()->Get("/ghosts/" + std::to_string(bo) + "/tracks/1?pb=0&wr=1&nr=0");
                         EXPECT_EQ(got->status, 200) << got->body;
                         const std::string world = json::parse(got->body).at("world").get<std::string>();
                         EXPECT_EQ(world, anas.ghost);
                         return Upload(bo, 1, 56000, anas.splits, world);
                       },
                       "copies a lap already on the board"});

  // An honest lap that the next forgeries each spoil in one respect. Its time differs from the
  // 56000 ms lap already stored.
  const Testing::Lap mine = Testing::MakeLap(1, 61000);
  const CarDataCollection lap = Decode(mine.ghost);
  forgeries.push_back({"splits [1,2,3]", [&, this] { return Upload(NewPlayer(), 1, 61000, {1, 2, 3}, mine.ghost); },
                       "split 1 is sent as 1 ms"});
  std::vector<std::int64_t> late = mine.splits;
  // 100 ms is beyond the 60 ms that CheckSplits allows, while the other splits still match the
  // ghost.
  late.back() += 100;
  forgeries.push_back({"a split 0.1 s late", [&, this] { return Upload(NewPlayer(), 1, 61000, late, mine.ghost); },
                       "but the ghost crosses it at"});
  // A rotation must be a quaternion of length 1; these have lengths 0 and 2000.
  for (CarRotation bad : {CarRotation{0, 0, 0, 0}, CarRotation{2000, 0, 0, 0}}) {
    CarDataCollection forged = lap;
    for (auto& s : forged.list) s.rotation = bad;
    forgeries.push_back({"rotations " + std::to_string(bad.x), [=, this] { return Upload(NewPlayer(), 1, forged); },
                         "is not a turn"});
  }
  CarDataCollection sideways = lap;
  const float half = std::sqrt(0.5f);
  for (auto& s : sideways.list) {  // a quarter turn about the vertical, after the car's own
    const CarRotation q = s.rotation;
    // Multiplies by the quaternion (0, half, 0, half), a 90 degree turn about y, since sin 45 and
    // cos 45 are both sqrt(0.5). No rotation, (0, 0, 0, 1), becomes (0, half, 0, half). The length
    // stays 1 and the positions are untouched, so only the heading disagrees with the direction of
    // travel.
    s.rotation = {half * (q.x + q.z), half * (q.y + q.w), half * (q.z - q.x), half * (q.w - q.y)};
  }
  forgeries.push_back({"heading turned 90 degrees", [=, this] { return Upload(NewPlayer(), 1, sideways); },
                       "degrees away from where it points"});
  // NewPlayer(false) registers with track 1 alone, so this lap is refused for the missing track.
  const Testing::Lap locked = Testing::MakeLap(3, 90000);
  forgeries.push_back({"a lap on a locked track",
                       [&, this] { return Upload(NewPlayer(false), 3, 90000, locked.splits, locked.ghost); },
                       "has not unlocked track 3"});

  for (const Forgery& f : forgeries) {
    // Each upload registers a player, so afterwards players_ is the uploader's id. The last check
    // in the loop confirms that one was made, as otherwise the coins read would be an earlier
    // player's.
    const int before = players_;
    auto r = f.upload();
    ASSERT_TRUE(r) << f.what;
    EXPECT_EQ(r->status, 422) << f.what << ": " << r->body;
    EXPECT_NE(r->body.find(f.reason), std::string::npos) << f.what << ": " << r->body;
    EXPECT_EQ(Coins(players_), 0) << f.what;
    EXPECT_GT(players_, before);
  }
  // Without a lap that does pay, the zero balances above would also pass on a server that never
  // pays.
  EXPECT_GT(Coins(ana), 0) << "the real lap among them, a bronze, was paid";
}

// Laps the autopilot drives now, at skills the trophy ghosts were not driven at, pass
// and pay, on every track. The seed moves the start lights, not the line: two laps at one
// skill are one lap, and the second would be a copy.
TEST_F(ForgedLapsTest, FreshAutopilotLapsOnEveryTrackArePaid) {
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  for (const Domain::Track& t : Shipped().tracks())
    for (auto [skill, seed] : {std::pair{0.95f, 3u}, {0.85f, 11u}, {0.65f, 3u}, {0.4f, 11u}, {0.3f, 7u}}) {
        app::HeadlessRaceOptions o;
        o.track = t.scene;
        o.skill = skill;
        o.seed = seed;
        const app::HeadlessRaceResult race = app::RunHeadlessRace(o);
        ASSERT_TRUE(race.finished) << t.scene;
        std::vector<std::int64_t> splits;
        // These splits come from the race's own clock and not from OwnSplits, so the gap between
        // the game's trigger and the ghost's crossing is put to the test against the server's
        // slack.
        for (const auto& [position, seconds] : race.splits) splits.push_back(std::lround(seconds * 1000.0f));
        auto r = Upload(NewPlayer(), t.id, Ms(race.ghost), splits, Encode(race.ghost));
        EXPECT_EQ(r->status, 201) << t.scene << " skill " << skill << " seed " << seed << ": " << r->body;
    }
  // The temporary directory is deleted when the test ends, so the engine must stop pointing at it.
  engine::SetDataDirectory({});
}

}  // namespace
}  // namespace Redirar::Server
