// The public leaderboard pages of the real redirar-server over HTTPS, fetched without
// the game's credentials and read against the store; the shipped tracks' maps with
// their gold laps drawn on them; and a track page as headless Chromium draws it.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "model/track_time.h"
#include "saves/base64.h"
#include "saves/byte_files.h"
#include "saves/ghost_file.h"
#include "saves/object_record.h"
#include "store/store.h"
#include "store/test_database.h"
#include "testing/lap_ghost.h"
#include "testing/server_process.h"
#include "web/headless_browser.h"
#include "web/html.h"
#include "web/track_map.h"

namespace Redirar::Server::Web {
namespace {

using nlohmann::json;
using Store::TestDatabase;
namespace fs = std::filesystem;

const fs::path kContent = REDIRAR_CONTENT_DIR;
// The number is also written out in the row pattern of RowsOfPage, in many addresses below and in
// the scene name "track-03"; change them together.
constexpr int kTrack = 3;
// The shipped catalogue's upload limit of track 3: faster times carry their lap.
constexpr std::int64_t kUploadLimitMs = 111000;
// Every value a page must never show carries this word.
constexpr const char* kSecret = "secret";
// Holds the five characters that matter in HTML text and attributes: < > " & and a single quote.
// The escaped form below is written by hand, so it checks the result without relying on
// EscapeHtml.
const std::string kHostile = R"(<script>alert("pwn")</script>&')";
const std::string kHostileEscaped = "&lt;script&gt;alert(&quot;pwn&quot;)&lt;/script&gt;&amp;&#39;";

CarDataCollection TrophyLap(const std::string& scene, const std::string& medal) {
  auto bytes = Kestrix::Saves::ReadBytesFile((kContent / "Shadows" / scene / (scene + "-" + medal + ".dat")).string());
  return Kestrix::Saves::ReadObjectRecord<CarDataCollection>(bytes);
}

CarDataCollection GoldLap(const std::string& scene) { return TrophyLap(scene, "gold"); }

// Wraps the lap in the current ghost file format with LZ4, the one DecodeGhost tries first on the
// server side.
std::string GhostText(const CarDataCollection& lap) {
  Kestrix::Saves::GhostFile file(lap, Kestrix::Saves::GhostFileCompression::LZ4);
  return Kestrix::Saves::EncodeBase64(Kestrix::Saves::GhostFileSerializer::Default().serialize(file));
}

// The lap time is the race time of the last sample, so the lap must have at least one.
std::int64_t LapMs(const CarDataCollection& lap) { return TrackTime(lap.list.back().raceTime).ToMilliseconds(); }

class Server : public Testing::ServerProcess {
 public:
  explicit Server(const std::string& store_url, std::vector<std::string> extra = {})
      : Testing::ServerProcess(REDIRAR_SERVER_BINARY, store_url, kContent.string(), std::move(extra)),
        store_url_(store_url) {}

  // A browser's view: no credentials at all.
  httplib::Result Page(const std::string& path) const {
    httplib::SSLClient c("127.0.0.1", port());
    // The test certificate is its own trust root here, so the connection is verified as a browser
    // would do it rather than with checks switched off.
    c.set_ca_cert_path(Testing::Secrets().cert.c_str());
    c.enable_server_certificate_verification(true);
    c.set_read_timeout(30, 0);
    return c.Get(path.c_str());
  }
  httplib::Result Api(const std::string& path) const { return Client()->Get(path.c_str()); }
  httplib::Result Api(const std::string& path, const json& body, const std::string& key = "") const {
    httplib::Headers h;
    // The player key goes along when one is given; calls that create a player or read a board
    // leave it out.
    if (!key.empty()) h.emplace("X-Player-Key", key);
    return Client()->Post(path.c_str(), h, body.dump(), "application/json");
  }

  struct Player {
    std::int64_t id = 0;
    std::string key;
  };
  Player NewPlayer(const std::string& nickname, int country, const std::string& device) const {
    auto r = Api("/users/devices", {{"gid", ""}, {"device_id", device}, {"nickname", nickname},
                                    {"country", std::to_string(country)}, {"profile", ""}, {"unlocked_tracks", {1}}});
    EXPECT_EQ(r->status, 201) << r->body;
    auto j = json::parse(r->body);
    return Owning({j.at("id").get<std::int64_t>(), j.at("key").get<std::string>()});
  }
  // The player, having bought the track the board is of.
  Player Owning(Player p) const {
    Store::Store::Open(store_url_, 1)->Write([&](Store::StoreTx& tx) { tx.AddOwned(p.id, "track", kTrack); });
    return p;
  }
  // A lap put on the board without an upload: the shipped trophy laps are real laps, but an
  // upload refuses them as copies, so they go straight into the store as laps already held.
  void Seed(const Player& p, int country, std::int64_t ms, const std::string& ghost) const {
    const json splits = {ms / 2};
    Store::Store::Open(store_url_, 1)->Write([&](Store::StoreTx& tx) {
      tx.ReplaceBest({0, p.id, kTrack, country, ms, splits.dump(), ghost, 1});
    });
  }
  void Race(const Player& p, std::int64_t ms) const {
    const Testing::Lap lap = ms < kUploadLimitMs ? Testing::MakeLap(kTrack, ms) : Testing::Lap{};
    auto r = Api("/finishedraces", {{"user", p.id}, {"track", kTrack}, {"time", ms}, {"split_times", lap.splits},
                                    {"trophies", json::array()}, {"coins", json::array()}, {"ghost", lap.ghost}},
                 p.key);
    EXPECT_EQ(r->status, 201) << r->body;
  }

 private:
  std::string store_url_;
};

// The hostile nickname holds the record with a lap as fast as the shipped gold one; 30 others follow in
// countries 5 and 7, uploaded out of order; one account is a games-service account.
// Returns the players' keys.
std::vector<std::string> FillBoard(const Server& s) {
  const CarDataCollection lap = GoldLap("track-03");
  const std::int64_t record = LapMs(lap);
  std::vector<std::string> keys;
  for (int i : {17, 3, 29, 0, 11, 22, 8, 25, 14, 5, 19, 27, 1, 9, 23, 12, 6, 28, 2, 15, 20, 10, 26, 4, 18, 13, 24,
                7, 21, 16}) {
    auto p = s.NewPlayer("Driver " + std::to_string(i), i % 3 == 0 ? 7 : 5, "device-secret-" + std::to_string(i));
    // Country 7 races slower than the upload limit, so its record has no ghost.
    s.Race(p, i % 3 == 0 ? kUploadLimitMs + 137 * i : record + 250 + 137 * i);
    keys.push_back(p.key);
  }
  auto hostile = s.NewPlayer(kHostile, 5, "device-secret-hostile");
  s.Race(hostile, record);
  keys.push_back(hostile.key);
  auto g = s.Api("/users", {{"gid", "games-secret-1"}, {"device_id", ""}, {"nickname", "Linked"}, {"country", "7"},
                            {"profile", ""}, {"unlocked_tracks", {1}}});
  EXPECT_EQ(g->status, 201) << g->body;
  auto linked = json::parse(g->body);
  Server::Player p = s.Owning({linked.at("id").get<std::int64_t>(), linked.at("key").get<std::string>()});
  s.Race(p, record + 100000);
  keys.push_back(p.key);
  return keys;
}

// The code the game's nationality catalogue gives each country id.
std::map<std::int64_t, std::string> CountryCodes() {
  std::ifstream in(kContent / "catalogue" / "nationalities.json");
  std::map<std::int64_t, std::string> codes;
  const json catalogue = json::parse(in);
  for (const auto& n : catalogue.at("nationalities")) codes[n.at("id")] = n.at("code");
  return codes;
}

// One leaderboard line as a reader sees it, with the player's name still escaped. The defaulted
// comparison lets whole boards be compared in one check.
struct Row {
  std::int64_t rank;
  std::string player;
  std::int64_t country;
  std::string code, time;
  friend bool operator==(const Row&, const Row&) = default;
};

// GoogleTest uses this to print the rows when two boards differ.
std::ostream& operator<<(std::ostream& o, const Row& r) {
  return o << r.rank << " " << r.player << " " << r.country << " " << r.code << " " << r.time;
}

std::vector<Row> RowsOfPage(const std::string& html) {
  static const std::regex row(
      R"re(<tr[^>]*><td class="pick"><input type="checkbox" name="lap" value="\d+"[^>]*></td><td class="rank">(\d+)</td><td class="player">(.*?)</td><td class="nation"><a class="country" data-board href="/boards/3\?country=(\d+)"[^>]*>([^<]*)</a></td><td class="time">([^<]*)</td>)re");
  std::vector<Row> rows;
  for (std::sregex_iterator it(html.begin(), html.end(), row), end; it != end; ++it)
    rows.push_back({std::stoll((*it)[1]), (*it)[2], std::stoll((*it)[3]), (*it)[4], (*it)[5]});
  return rows;
}

// What the store holds, written as a page writes it.
std::vector<Row> RowsOfStore(const std::string& url, std::optional<std::int64_t> country, std::int64_t offset,
                             std::int64_t limit) {
  std::vector<Row> rows;
  const auto codes = CountryCodes();
  // Opens the same database directly, beside the running server, so the expected rows do not pass
  // through the code under test.
  auto store = Store::Store::Open(url, 1);
  store->Read([&](Store::StoreTx& tx) {
    // Starts from empty, so the result stays right even if the callback is run more than once.
    rows.clear();
    // Ranks follow from the position: with offset 25 the first row gets rank 26.
    std::int64_t rank = offset;
    for (const auto& r : tx.Leaderboard(kTrack, country, offset, limit))
      rows.push_back({++rank, EscapeHtml(r.nickname), r.country, codes.at(r.country),
                      TrackTime::createFromMilliseconds(r.time_ms).ToString()});
  });
  return rows;
}

class BoardPagesTest : public ::testing::TestWithParam<TestDatabase::Kind> {
 protected:
  // Each test gets its own database and server, so races from one do not show in another.
  void SetUp() override {
    db_ = TestDatabase::Create(GetParam());
    if (!db_) GTEST_SKIP() << "REDIRAR_TEST_PG_URL is not set: PostgreSQL page tests skipped";
    // A minute, so a page's copy cannot run out while a slow run reads it twice.
    server_ = std::make_unique<Server>(db_->url(), std::vector<std::string>{"--web-cache-seconds", "60"});
  }
  // Declared before the server, so it is destroyed after it and the process does not lose its
  // database while running.
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<Server> server_;
};

// Fills the board, reads five board pages and the track list, and compares the tables with the
// store. Then it searches the pages for private values and checks that a new record does not reach
// a page whose copy is still fresh.
TEST_P(BoardPagesTest, PagesShowWhatTheStoreRanksAndNothingPrivate) {
  const std::vector<std::string> keys = FillBoard(*server_);
  std::vector<std::string> bodies;
  auto page = [&](const std::string& path) {
    auto r = server_->Page(path);
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "public, max-age=60") << path;
    // Kept in the order of the calls; the checks below use bodies[0] for the first world page and
    // bodies[2] for country 7.
    bodies.push_back(r->body);
    return r->body;
  };

  // The expected counts come from FillBoard: 32 rows in all, 21 in country 5 and 11 in country 7.
  // Page 3 starts at offset 50, past the end, and is still a 200 with an empty table.
  const struct {
    std::string path;
    std::optional<std::int64_t> country;
    std::int64_t offset;
    std::size_t rows;
  } boards[] = {
      {"/boards/3", std::nullopt, 0, 25},
      {"/boards/3?page=2", std::nullopt, 25, 7},
      {"/boards/3?country=7&page=1", 7, 0, 11},
      {"/boards/3?country=5", 5, 0, 21},
      {"/boards/3?page=3", std::nullopt, 50, 0},
  };
  for (const auto& b : boards) {
    auto rows = RowsOfPage(page(b.path));
    EXPECT_EQ(rows.size(), b.rows) << b.path;
    // Compares the full rows in order, so a wrong rank, name, country, code or time fails here
    // even when the count is right.
    EXPECT_EQ(rows, RowsOfStore(db_->url(), b.country, b.offset, 25)) << b.path;
  }
  // The hostile nickname holds the record: escaped in the table, the map's caption and the track list.
  const std::string& first = bodies[0];
  EXPECT_EQ(RowsOfPage(first).front().player, kHostileEscaped);
  EXPECT_NE(first.find(R"(<p class="record-holder"><span class="nick">)" + kHostileEscaped), std::string::npos);
  EXPECT_NE(first.find(R"(<g class="record")"), std::string::npos) << "the record lap is drawn";
  EXPECT_NE(first.find(R"(<a rel="next" data-board href="/boards/3?page=2">)"), std::string::npos);
  // Country 7's record came without a ghost: the map shows the road alone.
  EXPECT_NE(bodies[2].find("<h2>Finland leaderboard</h2>"), std::string::npos);
  // The filter must keep the chosen country selected, or the board and its form would disagree.
  EXPECT_NE(bodies[2].find(R"(<option value="7" selected>Finland</option>)"), std::string::npos);
  EXPECT_EQ(bodies[2].find(R"(<g class="record")"), std::string::npos);
  EXPECT_NE(bodies[2].find("raced without a ghost"), std::string::npos);

  const std::string list = page("/boards");
  // Written by the same formatter as in RowsOfStore, from the milliseconds of the shipped lap.
  const std::string record = TrackTime::createFromMilliseconds(LapMs(GoldLap("track-03"))).ToString();
  EXPECT_NE(list.find(R"(<li class="card" data-track="3"><a href="/boards/3">)"), std::string::npos);
  EXPECT_NE(list.find(R"(<p class="holder"><span class="time">)" + record + R"(</span> <span class="nick">)" +
                      kHostileEscaped + R"(</span> <span class="country" title="Canada">CA</span></p>)"),
            std::string::npos);
  // Nobody raced track 1, yet its card has a thumbnail: the drawing comes from the track file, not
  // from a record.
  EXPECT_NE(list.find(R"(data-track="1"><a href="/boards/1"><svg class="track-thumb")"), std::string::npos);
  EXPECT_NE(list.find(R"(<p class="holder none">No times yet</p>)"), std::string::npos);

  // Runs over the track list as well as the boards, since page() collects both.
  for (const std::string& body : bodies) {
    EXPECT_EQ(body.find("<script>alert"), std::string::npos);
    EXPECT_EQ(body.find(kSecret), std::string::npos) << "a device or games-service id is on a page";
    // Searches for the bare words, so even harmless page text or an attribute containing "key" or
    // "profile" fails this check.
    for (const char* field : {"device_id", "gid", "profile", "user_id", "key"}) EXPECT_EQ(body.find(field), std::string::npos);
    for (const std::string& key : keys) EXPECT_EQ(body.find(key), std::string::npos) << "a player key is on a page";
    // Looks for a script tag without attributes; one that names its source does not match and is
    // allowed.
    EXPECT_EQ(body.find("<script>"), std::string::npos) << "no inline script";
  }

  // A faster lap shows in the API at once and on the page once its copy is old.
  auto fast = server_->NewPlayer("Quick", 5, "device-secret-quick");
  server_->Race(fast, LapMs(GoldLap("track-03")) - 1000);
  EXPECT_EQ(json::parse(server_->Api("/leaderboards/3?offset=0&limit=1&country=")->body)[0]["player"], "Quick");
  // Compares with the body fetched at the start, which has the old record: the copy is served
  // although the store has changed.
  EXPECT_EQ(server_->Page("/boards/3")->body, bodies[0]);
}

// Walks through bad addresses, the credentials boundary, the redirect and the request log, and
// last switches maintenance on, because the board stays closed from there.
TEST_P(BoardPagesTest, RefusalsAreHtmlPagesAndTheApiStillNeedsItsCredentials) {
  // Two cases sit one past a limit: page 4000001, as 100000000 / 25 is 4000000, and country
  // 100001. The last two addresses match no board and reach the catch-all route.
  const struct {
    std::string path;
    int status;
  } cases[] = {
      {"/boards/999", 404},
      {"/boards/abc", 400},
      {"/boards/3?page=0", 400},
      {"/boards/3?page=4000001", 400},
      {"/boards/3?page=1e3", 400},
      {"/boards/3?country=-1", 400},
      {"/boards/3?country=100001", 400},
      {"/boards/3?country=", 200},
      {"/boards/3/extra", 404},
      {"/boards/", 404},
  };
  for (const auto& c : cases) {
    auto r = server_->Page(c.path);
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8") << c.path;
    // Refusals carry the same security policy as good pages, as they go out by the same path.
    EXPECT_NE(r->get_header_value("Content-Security-Policy").find("script-src 'self'"), std::string::npos);
  }
  // The second path begins with /boards/ but contains "..", so it must not count as public and is
  // refused like the API path it points to.
  for (const char* path : {"/leaderboards/3?offset=0&limit=5&country=", "/boards/../leaderboards/3?offset=0&limit=5&country=",
                           "/metrics"})
    EXPECT_EQ(server_->Page(path)->status, 401) << path;
  auto root = server_->Page("/");
  // The client does not follow redirects by default, so the 302 itself is seen.
  EXPECT_EQ(root->status, 302);
  EXPECT_EQ(root->get_header_value("Location"), "/boards");
  for (const char* asset : {"/boards/static/board.css", "/boards/static/board.js"}) EXPECT_EQ(server_->Page(asset)->status, 200);
  // The same request log as the API: the route, never the path.
  EXPECT_NE(server_->Log().find(R"("route":"GET /boards/{}","code":404)"), std::string::npos) << server_->Log();

  // Maintenance closes the pages with a page of their own.
  ASSERT_EQ(Testing::RunCommand(REDIRAR_SERVER_BINARY, {"maintenance", "on", "--store", db_->url()}), 0);
  ASSERT_TRUE([&] {
    // Tries 60 times with 50 ms between, at least 3 seconds in all. The earlier request for
    // /boards/3?country= left a copy of this same page, good for a minute, so a 503 also shows
    // that the page cache does not hide the closing.
    for (int i = 0; i < 60; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(50)))
      if (server_->Page("/boards/3")->status == 503) return true;
    return false;
  }());
  auto closed = server_->Page("/boards/3");
  EXPECT_EQ(closed->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(closed->body.find("closed for maintenance"), std::string::npos);
}

// Runs the fixture's tests once per kind of store and puts the kind in the test's name; SetUp
// skips a kind whose database is not available.
INSTANTIATE_TEST_SUITE_P(Stores, BoardPagesTest,
                         ::testing::Values(TestDatabase::Kind::SQLite, TestDatabase::Kind::PostgreSQL),
                         [](const auto& info) { return std::string(Store::KindName(info.param)); });

TEST(BoardPagesSwitches, OffMeansNoPagesAndPagesShareTheApiRateLimit) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  {
    // With the pages off, /boards is no longer public, hence 401 without the password. With it the
    // request gets through and finds no route, hence 404.
    Server off(db->url(), {"--web-pages", "off"});
    EXPECT_EQ(off.Page("/boards")->status, 401);
    EXPECT_EQ(off.Client()->Get("/boards")->status, 404);
  }
  // A page, an API call and a second page use up the burst of 3, so the fourth request is refused.
  // It asks for a page that was just made, so the limit applies even when a copy exists.
  Server limited(db->url(), {"--rate-limit", "0.01", "--rate-burst", "3"});
  EXPECT_EQ(limited.Page("/boards")->status, 200);
  EXPECT_EQ(limited.Api("/leaderboards/3?offset=0&limit=5&country=")->status, 200);
  EXPECT_EQ(limited.Page("/boards/3")->status, 200);
  auto r = limited.Page("/boards/3");
  EXPECT_EQ(r->status, 429);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

// Where the record group's polylines put the lap, in map units.
std::vector<std::pair<float, float>> RecordPoints(const std::string& svg) {
  std::vector<std::pair<float, float>> out;
  // No record group means no points, which the caller sees as an empty list. The group is cut at
  // the first closing tag, so it must not contain another group.
  auto at = svg.find(R"(<g class="record")");
  if (at == std::string::npos) return out;
  std::string group = svg.substr(at, svg.find("</g>", at) - at);
  // Takes each pair of numbers joined by a comma, such as "12.5,-40", wherever it stands in the
  // group.
  static const std::regex point(R"((-?[0-9.]+),(-?[0-9.]+))");
  for (std::sregex_iterator it(group.begin(), group.end(), point), end; it != end; ++it)
    out.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]));
  return out;
}

// Draws each track file's gold lap and measures how far its points lie from the track's line, so
// swapped axes, a wrong sign or a wrong scale shows up as points off the road.
TEST(TrackMap, EveryShippedGoldLapIsDrawnOnItsRoad) {
  for (const auto& file : Redirar::TrackFiles(kContent / "tracks")) {
    auto track = Redirar::LoadTrack(file);
    const std::string scene = track->SceneName();
    const CarDataCollection lap = GoldLap(scene);
    TrackMap map(*track);
    auto points = RecordPoints(map.Svg(&lap, scene));
    ASSERT_GT(points.size(), 50u) << scene;
    // Map units are metres with z turned upwards, widened across the road; a lap
    // point is never off the drawn road and its run-off.
    const float across = (track->definition.width / 2 + track->definition.runOff) * map.LateralScale() + 1;
    for (auto [x, y] : points) {
      // Measures to the line's points, not to the stretches between them. With a width of 12, a
      // run-off of 4 and a lateral scale of 1.5, for example, the limit would be (6 + 4) * 1.5 + 1
      // = 16.
      float nearest = 1e9f;
      for (const auto& p : track->line.Points())
        nearest = std::min(nearest, std::hypot(p.position.x - x, -p.position.z - y));
      ASSERT_LT(nearest, across) << scene << " at " << x << "," << y;
    }
    auto speeds = map.RangeOf(lap);
    // Wide bounds that catch a wrong unit rather than a slightly wrong speed. The strict
    // comparison below also needs the lap to have more than one speed.
    EXPECT_GT(speeds.slow, 10) << scene;
    EXPECT_LT(speeds.fast, 400) << scene;
    EXPECT_LT(speeds.slow, speeds.fast) << scene;
  }
}

// The page as headless Chromium draws it: RGB pixels, width × height.
struct Picture {
  // Three bytes per pixel without padding. If the image could not be loaded the list stays empty
  // and Count gives 0.
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Pixels within `tolerance` of any of the colours.
  long Count(std::initializer_list<std::uint32_t> colours, int tolerance) const {
    // Compares channel by channel: 0x454a53 with tolerance 4 accepts red 65 to 73, green 70 to 78
    // and blue 79 to 87. The break counts a pixel once even when two of the colours fit it.
    long n = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
      for (std::uint32_t c : colours)
        if (std::abs(rgb[i] - static_cast<int>(c >> 16)) <= tolerance &&
            std::abs(rgb[i + 1] - static_cast<int>((c >> 8) & 0xFF)) <= tolerance &&
            std::abs(rgb[i + 2] - static_cast<int>(c & 0xFF)) <= tolerance) {
          ++n;
          break;
        }
    return n;
  }
};

Picture Screenshot(const Server& s, const std::string& path, const std::string& name, int height = 1000) {
  const char* chromium = "/usr/bin/chromium";
  EXPECT_TRUE(fs::exists(chromium)) << "chromium is missing: run scripts/bootstrap";
  const fs::path profile = Testing::Secrets().dir / ("chromium-" + std::to_string(s.port()) + "-" + name);
  const fs::path file = fs::path(REDIRAR_TEST_BINARY_DIR) / (name + ".png");
  fs::remove(file);
  std::vector<std::string> args{"60", chromium};
  for (auto& flag : ChromiumFlags(profile)) args.push_back(flag);
  args.insert(args.end(), {"--window-size=1360," + std::to_string(height), "--screenshot=" + file.string(),
                           "https://127.0.0.1:" + std::to_string(s.port()) + path});
  std::string out;
  EXPECT_EQ(Testing::RunCommand("/usr/bin/timeout", args, &out), 0) << out;
  fs::remove_all(profile);
  Picture p;
  int channels = 0;
  unsigned char* pixels = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
  EXPECT_NE(pixels, nullptr) << file;
  if (pixels) p.rgb.assign(pixels, pixels + static_cast<std::size_t>(p.width) * p.height * 3);
  stbi_image_free(pixels);
  return p;
}

// Three real laps of track 3 (the shipped autopilot's gold, silver and bronze), the
// silver one by a hostile nickname; returns the Base64 ghosts as stored, by rank.
std::vector<std::string> RaceRealLaps(const Server& s) {
  std::vector<std::string> ghosts;
  int n = 0;
  for (const auto& [medal, nickname] : {std::pair{"gold", std::string("Gold Driver")}, {"silver", kHostile},
                                        {"bronze", std::string("Bronze Driver")}}) {
    const CarDataCollection real = TrophyLap("track-03", medal);
    ghosts.push_back(GhostText(real));
    auto p = s.NewPlayer(nickname, 5, "device-secret-real-" + std::to_string(n++));
    s.Seed(p, 5, LapMs(real), ghosts.back());
  }
  // Past the bound within which the server's ranks learn of another process's writes.
  std::this_thread::sleep_for(Store::Store::kRankStaleness * 4);
  return ghosts;
}

struct ComparedFigures {
  std::string final;
  std::vector<std::string> corners;  // "apex from to loss", as printed
};

ComparedFigures FiguresOf(const std::string& text, const std::regex& final, const std::regex& corner) {
  ComparedFigures f;
  std::smatch m;
  if (std::regex_search(text, m, final)) f.final = m[1];
  for (auto it = std::sregex_iterator(text.begin(), text.end(), corner); it != std::sregex_iterator(); ++it)
    f.corners.push_back(fmt::format("{} {} {} {}", (*it)[1].str(), (*it)[2].str(), (*it)[3].str(), (*it)[4].str()));
  return f;
}

TEST(BoardLapPicks, TwoStoredLapsCompareAsTheToolComparesThem) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  Server s(db->url(), {"--web-cache-seconds", "60"});
  const std::vector<std::string> ghosts = RaceRealLaps(s);

  // The tool reads the very ghosts the server stored: the slower lap against the faster.
  std::vector<std::string> files;
  for (std::size_t i = 0; i < ghosts.size(); ++i) {
    files.push_back((Testing::Secrets().dir / fmt::format("rank-{}-{}.b64", i + 1, s.port())).string());
    std::ofstream(files.back()) << ghosts[i];
  }
  for (const auto& [slow, fast] : {std::pair{2, 1}, std::pair{3, 1}, std::pair{3, 2}}) {
    std::string out;
    ASSERT_EQ(Testing::RunCommand(REDIRAR_TOOL_BINARY, {"ghost", "compare", files[slow - 1], files[fast - 1], "--track", "03"}, &out), 0)
        << out;
    const ComparedFigures tool = FiguresOf(out, std::regex(R"(: ([+-]\d+\.\d{3}) s\n)"),
                                           std::regex(R"(\d\. Corner at (\d+) m \((\d+) to (\d+) m\): ([+-]\d+\.\d{3}) s)"));
    ASSERT_FALSE(tool.final.empty()) << out;
    ASSERT_FALSE(tool.corners.empty()) << out;
    // Either order of the picks names the same comparison.
    for (const std::string& path : {fmt::format("/boards/3?lap={}&lap={}", fast, slow), fmt::format("/boards/3?lap={}&lap={}", slow, fast)}) {
      auto r = s.Page(path);
      ASSERT_EQ(r->status, 200) << path << r->body;
      const ComparedFigures web = FiguresOf(r->body, std::regex(R"(<strong class="final">([+-]\d+\.\d{3}) s</strong>)"),
                                            std::regex(R"(Corner at (\d+) m \((\d+) to (\d+) m\)</span> <span class="lost">([+-]\d+\.\d{3}) s)"));
      EXPECT_EQ(web.final, tool.final) << path;
      EXPECT_EQ(web.corners, tool.corners) << path << "\n" << out;
      // Both lines on the map, both speed traces and the gap over the lap.
      for (const char* part : {R"(<g class="reference")", R"(<g class="lap")", R"(<svg class="chart gap-chart")",
                               R"(<polyline class="reference")", R"(<polyline class="lap")", "Split 1 "})
        EXPECT_NE(r->body.find(part), std::string::npos) << part;
      EXPECT_NE(r->body.find(fmt::format(R"(value="{}" aria-label="Pick the lap of rank {}" checked)", slow, slow)), std::string::npos);
    }
  }
  auto two = s.Page("/boards/3?lap=1&lap=2");
  EXPECT_NE(two->body.find(kHostileEscaped), std::string::npos);
  EXPECT_EQ(two->body.find(kHostile), std::string::npos);
  EXPECT_EQ(two->body.find(kSecret), std::string::npos);
  EXPECT_EQ(two->get_header_value("Cache-Control"), "public, max-age=60");
}

TEST(BoardLapPicks, OneLapIsDrawnAndBadPicksAreRefusedWithAPage) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  Server s(db->url(), {"--web-cache-seconds", "60"});
  RaceRealLaps(s);
  // A lap without a ghost (slower than the upload limit keeps none).
  s.Race(s.NewPlayer("Slowcoach", 7, "device-secret-slow"), kUploadLimitMs + 5000);

  auto one = s.Page("/boards/3?lap=3");
  ASSERT_EQ(one->status, 200) << one->body;
  EXPECT_NE(one->body.find("<h2>Picked lap</h2>"), std::string::npos);
  EXPECT_NE(one->body.find(R"(<g class="record")"), std::string::npos);
  EXPECT_NE(one->body.find(R"(<span class="nick">Bronze Driver</span>)"), std::string::npos);
  EXPECT_NE(one->body.find(R"(<p class="speeds">)"), std::string::npos);
  EXPECT_EQ(one->body.find(R"(id="compare")"), std::string::npos);
  // The page is kept as the boards are.
  EXPECT_EQ(s.Page("/boards/3?lap=3")->body, one->body);

  // National board picks count ranks in that country: rank 1 of country 7 has no ghost.
  auto national = s.Page("/boards/3?country=7&lap=1");
  ASSERT_EQ(national->status, 200) << national->body;
  EXPECT_NE(national->body.find("raced without a ghost"), std::string::npos);
  EXPECT_EQ(national->body.find(R"(<g class="record")"), std::string::npos);
  auto unghosted = s.Page("/boards/3?lap=1&lap=4");
  ASSERT_EQ(unghosted->status, 200);
  EXPECT_NE(unghosted->body.find("Both laps need a ghost to be compared."), std::string::npos);
  EXPECT_EQ(unghosted->body.find(R"(id="compare")"), std::string::npos);

  const struct {
    std::string path;
    int status;
  } cases[] = {
      {"/boards/3?lap=0", 400},       {"/boards/3?lap=x", 400},          {"/boards/3?lap=-1", 400},
      {"/boards/3?lap=1&lap=2&lap=3", 400}, {"/boards/3?lap=5", 404}, {"/boards/3?country=7&lap=2", 404},
      {"/boards/3?lap=2&lap=2", 200},
  };
  for (const auto& c : cases) {
    auto r = s.Page(c.path);
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8") << c.path;
  }
}

TEST(BoardPagesInChromium, OneLapOnTheMapAndTwoLapsCompared) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  Server s(db->url());
  RaceRealLaps(s);
  const Picture one = Screenshot(s, "/boards/3?lap=2", "board_one_lap");
  EXPECT_GT(one.Count({0x3b82f6, 0x22d3ee, 0xa3e635, 0xfacc15, 0xf97316, 0xef4444}, 12), 1500);
  const Picture two = Screenshot(s, "/boards/3?lap=1&lap=2", "board_two_laps", 1900);
  // Both laps' own colours, on the map and in the speed traces.
  EXPECT_GT(two.Count({0xf472b6}, 16), 400);
  EXPECT_GT(two.Count({0x38bdf8}, 16), 400);
}

// Checks by colour counts rather than against a stored picture, so small differences in fonts or
// smoothing do not matter.
TEST(BoardPagesInChromium, ATrackPageAndTheTrackListAreDrawn) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  Server s(db->url());
  FillBoard(s);
  const Picture board = Screenshot(s, "/boards/3", "board_page");
  EXPECT_EQ(board.width, 1360);
  EXPECT_EQ(board.height, 1000);
  // The map (road on grass), the record lap on it in its speed colours, and the board's text.
  EXPECT_GT(board.Count({0x454a53}, 4), 5000);
  EXPECT_GT(board.Count({0x2f5238}, 4), 5000);
  // These are the six colours of the speed ramp in the style sheet. The ramp covers 150 x 8 = 1200
  // pixels, so it cannot reach 1500 without the lap on the map.
  EXPECT_GT(board.Count({0x3b82f6, 0x22d3ee, 0xa3e635, 0xfacc15, 0xf97316, 0xef4444}, 12), 1500);
  // The page's text colour #e8edf3 differs from white by 23, 18 and 12, so ordinary text counts
  // here.
  EXPECT_GT(board.Count({0xffffff}, 30), 2000);

  const Picture list = Screenshot(s, "/boards", "track_list");
  // A card per track with its outline; the record time in gold.
  EXPECT_GT(list.Count({0xc9d1dc}, 6), 5000);
  // The gold of the style sheet. FillBoard races on one track, so a single card shows a time and
  // the threshold is low.
  EXPECT_GT(list.Count({0xf5c542}, 20), 100);
}

// Goes through the script's three ways in: a paging link, the filter form and the browser's back
// button. A reload at any point would lose window.stayed.
TEST(BoardPagesInChromium, TheScriptPagesAndFiltersWithoutReloading) {
  auto db = TestDatabase::Create(TestDatabase::Kind::SQLite);
  Server s(db->url());
  FillBoard(s);
  HeadlessBrowser browser(Testing::Secrets().dir / ("chromium-script-" + std::to_string(s.port())));
  const std::string board = "https://127.0.0.1:" + std::to_string(s.port()) + "/boards/3";
  browser.Navigate(board);
  // Waits for the table as well as the loaded document, so the first click finds its link.
  ASSERT_TRUE(browser.WaitFor("document.readyState === 'complete' && document.querySelector('#board td.rank')"));
  // A value that only survives while the page is not reloaded.
  browser.Evaluate("window.stayed = true");
  // The ?. gives undefined instead of an error when the cell is not there.
  auto firstRank = [&] { return browser.Evaluate("document.querySelector('#board td.rank')?.textContent"); };

  // A click made this way has the main button and no modifier keys, so the script takes it over.
  browser.Evaluate("document.querySelector('a[rel=next]').click()");
  ASSERT_TRUE(browser.WaitFor("location.search === '?page=2' && document.querySelector('#board td.rank')?.textContent === '26'"))
      << browser.Evaluate("location.href");
  EXPECT_EQ(browser.Evaluate("window.stayed"), true);
  // 32 rows less the 25 of the first page.
  EXPECT_EQ(browser.Evaluate("document.querySelectorAll('#board tbody tr').length"), 7);

  // requestSubmit fires the submit event the script listens for; submit() would skip it and load a
  // new page.
  browser.Evaluate("const c = document.querySelector('#country'); c.value = '7'; c.form.requestSubmit()");
  ASSERT_TRUE(browser.WaitFor("document.querySelector('#board h2')?.textContent === 'Finland leaderboard'"));
  // The form sends no page number, so filtering from page 2 starts again at the first page.
  EXPECT_EQ(browser.Evaluate("location.search"), "?country=7");
  EXPECT_EQ(firstRank(), "1");
  EXPECT_EQ(browser.Evaluate("window.stayed"), true);
  // Country 7's record has no ghost: the map was swapped with the board.
  EXPECT_EQ(browser.Evaluate("document.querySelector('#map .record') === null"), true);

  // Returns from ?country=7 to ?page=2. The script keeps no state in the history, so it fetches
  // that address again, and the heading must be the world's once more.
  browser.Evaluate("history.back()");
  ASSERT_TRUE(browser.WaitFor("location.search === '?page=2' && document.querySelector('#board td.rank')?.textContent === '26'"));
  EXPECT_EQ(browser.Evaluate("document.querySelector('#board h2').textContent"), "World leaderboard");
  EXPECT_EQ(browser.Evaluate("window.stayed"), true);
}

}  // namespace
}  // namespace Redirar::Server::Web
