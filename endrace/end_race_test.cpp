// The end of a race against the real redirar-server on a loopback port, through the
// game binary as a player runs it headless: what the server stored, what the player's
// device stored, and what the game printed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "api/api.h"
#include "api/date_time.h"
#include "api/intro_records.h"
#include "api/race_records.h"
#include "endrace/end_race_manager.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/test_support.h"
#include "leaderboards/leaderboard_providers.h"
#include "saves/base64.h"
#include "saves/byte_files.h"
#include "saves/object_record.h"
#include "model/session.h"
#include "progress/profile.h"
#include "server/store/store.h"
#include "server/testing/server_process.h"
#include "services/games_service.h"

namespace {

namespace fs = std::filesystem;
using Redirar::Server::Testing::ServerProcess;

// Binary mode keeps the bytes as written. A missing file leaves the stream failed, so the result
// is an empty string and not an error.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What one run of the game left behind. A status of -1 stands for a process that did not exit by
// itself, for example one killed by a signal.
struct Ran {
  int status = 0;
  std::string out, err;
};

// One player's device: a data directory of its own.
struct Device {
  explicit Device(const fs::path& dir) : dir(dir) {}
  Ran Race(const std::string& args) const {
    const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
    const fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
    const std::string command = std::string("'") + REDIRAR_GAME_BINARY + "' --data-dir '" + dir.string() + "' race " +
                                args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
  }
  std::string DeviceId() const {
    engine::SetDataDirectory(dir);
    std::string id = engine::DeviceId();
    engine::SetDataDirectory({});
    return id;
  }
  // The stored object `file` ("playerStats-track-01.dat"), wherever the profile put it.
  std::optional<fs::path> Find(const std::string& file) const {
    if (!fs::exists(dir)) return std::nullopt;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.path().filename() == file) return e.path();
    return std::nullopt;
  }
  Profile StoredProfile() const {
    auto file = Find("playerProfile.dat");
    if (!file) return Profile(DeviceId());
    return Kestrix::Saves::ReadObjectRecord<Profile>(Kestrix::Saves::ReadBytesFile(file->string()));
  }
  // Buys `track` as the tracks screen does while the game is offline: the device's own
  // balance pays and its profile lists the track, with no request made.
  void UnlockOffline(std::int32_t track, std::uint32_t price) const {
    auto file = Find("playerProfile.dat");
    ASSERT_TRUE(file) << "a player who has raced has a profile";
    Profile profile = StoredProfile();
    ASSERT_GE(profile.wallet->GetCoins(), price) << "the tracks screen offers only what the balance covers";
    profile.wallet->PayCoins(price);
    profile.unlockedTracks->push_back(track);
    Kestrix::Saves::WriteBytesFileAtomically(file->string(), Kestrix::Saves::WriteObjectRecord(profile));
  }
  Statistic Stored(const std::string& scene) const {
    auto file = Find("playerStats-" + scene + ".dat");
    if (!file) return Statistic(scene);
    return Kestrix::Saves::ReadObjectRecord<Statistic>(Kestrix::Saves::ReadBytesFile(file->string()));
  }
  fs::path dir;
};

// Asks the server directly, as the game would, for what it stored.
struct ServerView {
  explicit ServerView(Redirar::ApiSettings settings) : api(std::move(settings)) {}
  // Turns a callback request into a blocking one by pumping the Api until the callback has copied
  // the reply. It gives up after 1000 rounds of at most 10 ms of waiting each, about ten seconds,
  // and then returns the reply as it was default-constructed.
  Redirar::Response Ask(const std::function<void(Redirar::Api::Callback)>& send) {
    Redirar::Response reply;
    bool done = false;
    send([&](const Redirar::Response& r) {
      reply = r;
      done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i) {
      api.Pump();
      if (!done) api.Wait(std::chrono::milliseconds(10));
    }
    return reply;
  }
  // Signs in as the device's player; their account record. The game on the same device
  // signing in since replaces the key this got, so each check after a race signs in anew.
  Redirar::CreateUserResponseData Player(const Device& device) {
    // The account is looked up by the id in the device's own directory. Its key then goes into the
    // session singleton of the test process, so the player signed in last is the one later
    // requests speak for. Position and Ghosts take no account, which is why the tests call this
    // first.
    const auto r = Ask([&](auto cb) { api.GetDevicePlayer(device.DeviceId(), cb); });
    EXPECT_EQ(r.code, 200) << r.body;
    auto account = Redirar::Json::Read<Redirar::CreateUserResponseData>(r.body).value_or(Redirar::CreateUserResponseData{});
    Kestrix::Saves::Session::GetInstance().SetPlayerKey(account.key);
    return account;
  }
  Redirar::UserIntroResponseData Intro(const Redirar::CreateUserResponseData& account) {
    const auto r = Ask([&](auto cb) { api.UserIntro(account.id, Redirar::LocalDateTimeNow(), cb); });
    EXPECT_EQ(r.code, 200) << r.body;
    return Redirar::Json::Read<Redirar::UserIntroResponseData>(r.body).value_or(Redirar::UserIntroResponseData{});
  }
  // Any answer but 200 becomes nullopt without a failed expectation, so the caller decides whether
  // a missing position is an error.
  std::optional<Redirar::PositionResponseData> Position(std::uint32_t track) {
    const auto r = Ask([&](auto cb) { api.TrackPosition(track, cb); });
    if (r.code != 200) return std::nullopt;
    return Redirar::Json::Read<Redirar::PositionResponseData>(r.body);
  }
  Redirar::GhostsResponseData Ghosts(std::uint32_t track) {
    const auto r = Ask([&](auto cb) { api.Ghosts(track, true, true, true, cb); });
    EXPECT_EQ(r.code, 200) << r.body;
    return Redirar::Json::Read<Redirar::GhostsResponseData>(r.body).value_or(Redirar::GhostsResponseData{});
  }
  // Declared before api, so it is constructed first and destroyed last.
  engine::Engine engine;  // the Api is a component
  Redirar::Api api;
};

std::uint32_t Coins(const Redirar::UserIntroResponseData& intro) { return static_cast<std::uint32_t>(intro.coins); }

// The balance after the race ("Coins credited: 300 (balance 100 -> 400)").
std::uint32_t BalanceAfter(const std::string& out) {
  std::smatch m;
  // The first match counts, and its group is the number after the arrow. Without such a line the
  // result is 0.
  if (!std::regex_search(out, m, std::regex("balance \\d+ -> (\\d+)\\)"))) return 0;
  return static_cast<std::uint32_t>(std::stoul(m[1]));
}

// The number printed after `label` ("Coins credited: 700 ...").
long Printed(const std::string& out, const std::string& label) {
  // A missing label gives -1, so expecting 0 also proves that the line was printed. The label
  // becomes part of the pattern, so it must not hold characters with a meaning in a regular
  // expression.
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(label + ": (-?\\d+)"))) return -1;
  return std::stol(m[1]);
}

// One server and one database serve the whole suite, while each test gets a temporary directory of
// its own. What a test uploads stays for the tests after it, so each one races on its own track
// with its own devices; the expected ranks depend on that.
struct EndRaceServerTest : ::testing::Test {
  static void SetUpTestSuite() {
    // Set before the server starts, because the path is one of its arguments. The file itself is
    // created only by the test that wants uploads to fail.
    drill = new fs::path(Redirar::Server::Testing::Secrets().dir / "fail-uploads");
    server = new ServerProcess(
        REDIRAR_SERVER_BINARY,
        "sqlite:" + (Redirar::Server::Testing::Secrets().dir / "endrace.db").string(), engine::ContentDirectory().string(),
        {"--game-version", engine::ApplicationVersion(), "--fail-uploads-while", drill->string()});
  }
  static void TearDownTestSuite() {
    delete server;
    delete drill;
  }
  void SetUp() override { Online(); }
  // Runs even when an ASSERT has ended the test early, so failing uploads cannot leak into the
  // next test. Removing a file that does not exist is no error.
  void TearDown() override { fs::remove(*drill); }
  // Sets the environment that the game processes inherit. XDG_CONFIG_HOME points into the
  // temporary directory and REDIRAR_CONFIG is cleared, so the configuration of the machine running
  // the tests stays out. SetUp calls this before each test, which also undoes an earlier
  // Offline().
  void Online() {
    setenv("REDIRAR_SERVER_URL", "https://127.0.0.1", 1);
    setenv("REDIRAR_SERVER_PORT", std::to_string(server->port()).c_str(), 1);
    setenv("REDIRAR_API_USER", "game", 1);
    setenv("REDIRAR_API_PASSWORD", Redirar::Server::Testing::TestSecrets::kPassword, 1);
    setenv("REDIRAR_CA_FILE", Redirar::Server::Testing::Secrets().cert.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    unsetenv("REDIRAR_CONFIG");
    setenv("REDIRAR_GAMES_SERVICE", "off", 1);  // device accounts, found by the device id
  }
  // Removing the address is enough; the other variables stay, and Online() sets it again.
  static void Offline() { unsetenv("REDIRAR_SERVER_URL"); }
  // The same address, user, password and certificate as in Online(), but for the Api inside the
  // test process. The two must stay in step, or the view would ask in another way than the game
  // does.
  Redirar::ApiSettings Settings() const {
    Redirar::ApiSettings s;
    s.server = Redirar::ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(server->port()), "test"};
    s.User = "game";
    s.Password = Redirar::Server::Testing::TestSecrets::kPassword;
    s.CaFile = Redirar::Server::Testing::Secrets().cert.string();
    return s;
  }
  static ServerProcess* server;
  static fs::path* drill;
  engine::test_support::TempDir dir;
};
ServerProcess* EndRaceServerTest::server = nullptr;
fs::path* EndRaceServerTest::drill = nullptr;

// The number in the requests for the track that the command line calls 01 and the files call
// track-01.
constexpr std::uint32_t kTrack = 1;

TEST_F(EndRaceServerTest, EveryBranchOfTheSoloRoadStoresWhatTheServerAnswered) {
  Device alpha(dir.path() / "alpha");
  ServerView view(Settings());

  // First time: new, trophies paid by the server, the server's time and ranks stored.
  const Ran first = alpha.Race("--track 01 --skill 0.6 --seed 5 --nickname Alpha");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("Signed in: player "), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(", Alpha\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("New best time!\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Uploaded to the server\n"), std::string::npos) << first.out;
  const long credited = Printed(first.out, "Coins credited");
  EXPECT_GT(credited, 0) << first.out;
  const auto account = view.Player(alpha);
  const std::uint32_t balance = BalanceAfter(first.out);
  EXPECT_EQ(Coins(view.Intro(account)), balance) << "what the game showed is what was paid";
  auto atServer = view.Position(kTrack);
  ASSERT_TRUE(atServer);
  Statistic stored = alpha.Stored("track-01");
  EXPECT_EQ(TrackTime(stored.RoundTime).ToMilliseconds(), atServer->time);
  EXPECT_EQ(stored.WorldRank, atServer->world_position);
  EXPECT_EQ(stored.NationalRank, atServer->national_position);
  EXPECT_GE(stored.WorldRank, 1u);
  EXPECT_TRUE(alpha.Find("track-01-playerBest.dat")) << "the new ghost is stored";

  // The same lap again: no new time, nothing uploaded, nothing paid.
  const Ran same = alpha.Race("--track 01 --skill 0.6 --seed 5");
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out.find("New best time!"), std::string::npos) << same.out;
  EXPECT_EQ(same.out.find("Uploaded"), std::string::npos) << same.out;
  EXPECT_EQ(Printed(same.out, "Coins credited"), 0);
  EXPECT_EQ(Coins(view.Intro(view.Player(alpha))), balance);
  EXPECT_EQ(view.Position(kTrack)->time, atServer->time);

  // An invalid race (through a penalty zone) counts nothing, however fast.
  const Ran cut = alpha.Race("--track 01 --skill 0.9 --seed 5 --cut");
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_NE(cut.out.find("invalid"), std::string::npos) << cut.out;
  EXPECT_EQ(cut.out.find("Uploaded"), std::string::npos) << cut.out;
  EXPECT_EQ(view.Position(kTrack)->time, atServer->time);
  EXPECT_EQ(TrackTime(alpha.Stored("track-01").RoundTime).ToMilliseconds(), atServer->time);

  // A better time: the server's new best lands in the statistic.
  const Ran better = alpha.Race("--track 01 --skill 0.9 --seed 5");
  ASSERT_EQ(better.status, 0) << better.err;
  EXPECT_NE(better.out.find("New best time!"), std::string::npos) << better.out;
  EXPECT_NE(better.out.find("Uploaded to the server\n"), std::string::npos) << better.out;
  atServer = view.Position(kTrack);
  EXPECT_LT(atServer->time, TrackTime(stored.RoundTime).ToMilliseconds());
  EXPECT_EQ(TrackTime(alpha.Stored("track-01").RoundTime).ToMilliseconds(), atServer->time);
  EXPECT_EQ(Coins(view.Intro(view.Player(alpha))), BalanceAfter(better.out));
  EXPECT_EQ(BalanceAfter(better.out), balance + Printed(better.out, "Coins credited"));
}

// Signed in at the desktop's games service, the player's new time is also a score on the
// track's board there; a faster race through a penalty zone is not.
TEST_F(EndRaceServerTest, ANewValidTimeIsAlsoAScoreOnTheGamesServiceBoard) {
  setenv("REDIRAR_GAMES_SERVICE", "on", 1);
  Device gamma(dir.path() / "gamma");
  const Ran first = gamma.Race("--track 01 --skill 0.65 --seed 7 --nickname Gamma");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("Uploaded to the server\n"), std::string::npos) << first.out;
  const std::int64_t best = TrackTime(gamma.Stored("track-01").RoundTime).ToMilliseconds();
  ASSERT_GT(best, 0);
  const Redirar::LocalGamesService board(gamma.dir);
  EXPECT_EQ(board.Score("leaderboard-track-01"), best) << (first.out + first.err);
  EXPECT_EQ(board.Score("leaderboard-track-02"), std::nullopt);

  const Ran cut = gamma.Race("--track 01 --skill 0.9 --seed 7 --cut");
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_NE(cut.out.find("invalid"), std::string::npos) << cut.out;
  EXPECT_EQ(board.Score("leaderboard-track-01"), best);
}

TEST_F(EndRaceServerTest, AFailedUploadIsRetriedAndKeptUntilTheServerTakesIt) {
  Device beta(dir.path() / "beta");
  ServerView view(Settings());
  // A first sign-in with a slow lap, so the account exists.
  ASSERT_EQ(beta.Race("--track 02 --skill 0.3 --seed 3 --nickname Beta").status, 0);
  const auto account = view.Player(beta);
  const std::uint32_t coins = Coins(view.Intro(account));
  const auto before = view.Position(2);
  ASSERT_TRUE(before);

  // The server answers 500 to every upload: three retries, then the race is kept.
  std::ofstream(*drill) << "on";
  const Ran failed = beta.Race("--track 02 --skill 0.9 --seed 3");
  ASSERT_EQ(failed.status, 0) << failed.err;
  EXPECT_NE((failed.out + failed.err).find("The upload failed, trying again"), std::string::npos) << failed.err;
  EXPECT_NE((failed.out + failed.err).find("Failed to upload new time 500"), std::string::npos) << failed.err;
  EXPECT_NE(failed.out.find(std::string(kTimeKeptText) + "\n"), std::string::npos) << failed.out;
  EXPECT_EQ(failed.out.find("Coins credited"), std::string::npos) << "nothing shown as paid that the server did not pay";
  EXPECT_EQ(view.Position(2)->time, before->time);
  EXPECT_EQ(Coins(view.Intro(view.Player(beta))), coins);
  const std::int64_t kept = TrackTime(beta.Stored("track-02").RoundTime).ToMilliseconds();
  EXPECT_LT(kept, before->time) << "the device keeps the new best";
  EXPECT_TRUE(beta.Find("pendingUploads.dat"));

  // The server recovers: the next start sends the kept race, and the best survives it.
  fs::remove(*drill);
  const Ran next = beta.Race("--track 02 --skill 0.3 --seed 3");
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(view.Position(2)->time, kept);
  EXPECT_GT(Coins(view.Intro(view.Player(beta))), coins) << "the kept race's trophies were paid";
  EXPECT_FALSE(beta.Find("pendingUploads.dat"));
  EXPECT_EQ(TrackTime(beta.Stored("track-02").RoundTime).ToMilliseconds(), kept);
}

TEST_F(EndRaceServerTest, AnOfflineBestIsKeptAndGoesUpAtTheNextAuthenticatedStart) {
  Device gamma(dir.path() / "gamma");
  Offline();
  const Ran offline = gamma.Race("--track 02 --skill 0.8 --seed 4");
  ASSERT_EQ(offline.status, 0) << offline.err;
  EXPECT_EQ(offline.out.find("Signed in"), std::string::npos) << offline.out;
  EXPECT_NE(offline.out.find(kTimeKeptText), std::string::npos) << offline.out;
  const std::int64_t kept = TrackTime(gamma.Stored("track-02").RoundTime).ToMilliseconds();
  ASSERT_GT(kept, 0);

  Online();
  const Ran online = gamma.Race("--track 02 --skill 0.2 --seed 4 --nickname Gemma");
  ASSERT_EQ(online.status, 0) << online.err;
  ServerView view(Settings());
  view.Player(gamma);
  view.Intro(view.Player(gamma));
  const auto atServer = view.Position(2);
  ASSERT_TRUE(atServer) << online.out << online.err;
  EXPECT_EQ(atServer->time, kept);
  EXPECT_EQ(TrackTime(gamma.Stored("track-02").RoundTime).ToMilliseconds(), kept);
}

// The server goes down after a player's first race, so the next race cannot reach it.
// Its result says the time is kept for the next start and prints no coins, trophies or
// ranks as if nothing had been won; the next start, with the server back, sends it and
// the server pays the trophies the result promised.
TEST_F(EndRaceServerTest, WithTheServerDownTheResultSaysTheTimeIsKeptAndTheNextStartSendsIt) {
  Device delta(dir.path() / "delta");
  ServerView view(Settings());
  ASSERT_EQ(delta.Race("--track 01 --skill 0.2 --seed 6 --nickname Delta").status, 0);
  const auto account = view.Player(delta);
  const std::uint32_t coins = Coins(view.Intro(account));
  const auto before = view.Position(1);
  ASSERT_TRUE(before);

  server->Kill();
  const Ran down = delta.Race("--track 01 --skill 0.85 --seed 6");
  server->Restart();
  ASSERT_EQ(down.status, 0) << down.err;
  EXPECT_NE(down.out.find("New best time!"), std::string::npos) << down.out;
  EXPECT_NE(down.out.find(std::string(kTimeKeptText) + "\n"), std::string::npos) << down.out;
  for (const char* line : {"Uploaded", "Trophies won", "Coins credited", "World rank", "National rank"})
    EXPECT_EQ(down.out.find(line), std::string::npos) << "\"" << line << "\" for a time the server never saw:\n"
                                                      << down.out;
  std::smatch beaten;
  ASSERT_TRUE(std::regex_search(down.out, beaten,
                                std::regex("Trophies beaten: .+, worth (\\d+) coins, paid when the server takes the time\n")))
      << "a lap at 0.85 after one at 0.2 beats trophies:\n" << down.out;
  const std::int64_t kept = TrackTime(delta.Stored("track-01").RoundTime).ToMilliseconds();
  EXPECT_LT(kept, before->time);
  EXPECT_TRUE(delta.Find("pendingUploads.dat"));

  const Ran next = delta.Race("--track 01 --skill 0.2 --seed 6");
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(view.Position(1)->time, kept);
  EXPECT_EQ(Coins(view.Intro(view.Player(delta))), coins + std::stoul(beaten[1])) << "the server paid what the result promised";
  EXPECT_FALSE(delta.Find("pendingUploads.dat"));
}

// Offline, a device that cannot keep the race (its file of pending uploads is a folder,
// so nothing can be written there) must not say the time will be sent.
TEST_F(EndRaceServerTest, AnOfflineTimeTheDeviceCannotKeepIsNotPromised) {
  Device epsilon(dir.path() / "epsilon");
  Offline();
  ASSERT_EQ(epsilon.Race("--track 01 --skill 0.3 --seed 2").status, 0);
  const auto pending = epsilon.Find("pendingUploads.dat");
  ASSERT_TRUE(pending);
  fs::remove(*pending);
  fs::create_directory(*pending);
  const Ran faster = epsilon.Race("--track 01 --skill 0.9 --seed 2");
  ASSERT_EQ(faster.status, 0) << faster.err;
  EXPECT_NE(faster.out.find("New best time!"), std::string::npos) << faster.out;
  EXPECT_NE(faster.out.find(std::string(kTimeLostText) + "\n"), std::string::npos) << faster.out;
  EXPECT_EQ(faster.out.find(kTimeKeptText), std::string::npos) << faster.out;
  EXPECT_EQ(faster.out.find("Trophies"), std::string::npos) << faster.out;
}

// With the tank emptied at the server, a signed-in player's headless race does not start,
// as the menus' gate would not start it: nothing is raced, uploaded or paid.
TEST_F(EndRaceServerTest, AnEmptyTankAtTheServerStopsTheHeadlessRaceBeforeTheLights) {
  Device zeta(dir.path() / "zeta");
  ASSERT_EQ(zeta.Race("--track 01 --skill 0.55 --seed 1 --nickname Zeta").status, 0);
  ServerView view(Settings());
  const auto account = view.Player(zeta);
  const std::uint32_t coins = Coins(view.Intro(account));
  auto store = Redirar::Server::Store::Store::Open("sqlite:" + (Redirar::Server::Testing::Secrets().dir / "endrace.db").string(), 1);
  store->Write([&](Redirar::Server::Store::StoreTx& tx) { tx.SetFuel(account.id, 0); });

  const Ran dry = zeta.Race("--track 02 --skill 0.7 --seed 3");
  EXPECT_NE(dry.status, 0);
  EXPECT_NE(dry.out.find("Out of fuel"), std::string::npos) << dry.out;
  for (const char* line : {"Race time", "Uploaded", "Coins credited"}) EXPECT_EQ(dry.out.find(line), std::string::npos) << dry.out;
  const auto intro = view.Intro(view.Player(zeta));
  EXPECT_EQ(Coins(intro), coins);
  EXPECT_EQ(intro.fuel_amount, 0u) << "no fee taken from an empty tank";
  EXPECT_FALSE(view.Position(2));
}

TEST_F(EndRaceServerTest, TwoPlayersSeeEachOtherInTheRanksAndGetEachOthersGhost) {
  Device one(dir.path() / "one"), two(dir.path() / "two");
  const Ran a = one.Race("--track 02 --skill 0.45 --seed 9 --nickname Uno");
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("World rank: --- -> 1st\n"), std::string::npos) << a.out;
  const Ran b = two.Race("--track 02 --skill 0.95 --seed 9 --nickname Dos");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_NE(b.out.find("World rank: --- -> 1st\n"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("National rank: --- -> 1st\n"), std::string::npos) << b.out;
  // The second player raced with the first one's lap as the world best.
  EXPECT_TRUE(two.Find("track-02-worldBest.dat")) << b.err;

  ServerView view(Settings());
  view.Intro(view.Player(one));
  const auto uno = view.Position(2);
  ASSERT_TRUE(uno);
  EXPECT_EQ(uno->world_position, 2u);
  EXPECT_EQ(uno->national_position, 2u);
  // The world best ghost the first player gets now is the second one's upload.
  const auto ghosts = view.Ghosts(2);
  EXPECT_FALSE(ghosts.world.empty());
  EXPECT_NE(ghosts.world, ghosts.personal);

  // The board page as the leaderboard screen loads it: both, the faster first, and the
  // player's own row.
  ApiLeaderboardProvider provider(view.api, 2);
  auto page = provider.loadRange(1, 10, std::nullopt);
  for (int i = 0; i < 1000 && page->isLoading; ++i) {
    view.api.Pump();
    view.api.Wait(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(page->isLoading);
  ASSERT_EQ(page->getRows().size(), 2u);
  EXPECT_EQ(page->getRows()[0]->nickname, "Dos");
  EXPECT_EQ(page->getRows()[1]->nickname, "Uno");
  ASSERT_TRUE(page->GetPlayerRow());
  EXPECT_EQ(page->GetPlayerRow()->placement.rank, 2u);
  // The next run of the first player shows the new order from the server's sync.
  const Ran again = one.Race("--track 02 --skill 0.45 --seed 9");
  EXPECT_EQ(one.Stored("track-02").WorldRank, 2u) << again.out;
}

// A track bought offline goes to the server as a purchase at the next online start,
// before the race kept on it: with the server's coins covering the price the server
// sells it and takes the time; with them spent elsewhere it refuses, the track stays
// locked, and the race stays on the device rather than being thrown away.
TEST_F(EndRaceServerTest, ATrackBoughtOfflineIsSoldByTheServerBeforeItsKeptRaceGoesUp) {
  constexpr std::int32_t kBought = 3;
  constexpr std::uint32_t kPrice = 300;  // the first level's track price
  struct Case {
    const char* device;
    bool coinsSpentElsewhere;
    const char* skill;  // the autopilot is deterministic: a lap another player drove is a copy
  };
  for (const Case c : {Case{"eta", false, "0.85"}, Case{"theta", true, "0.8"}}) {
    SCOPED_TRACE(c.device);
    Online();
    Device device(dir.path() / c.device);
    ServerView view(Settings());
    const Ran first = device.Race(std::string("--track 01 --seed 8 --skill ") + c.skill + " --nickname " + c.device);
    ASSERT_EQ(first.status, 0) << first.err;
    const auto account = view.Player(device);
    std::uint32_t coins = Coins(view.Intro(account));
    ASSERT_GE(coins, kPrice) << first.out << first.err;
    if (c.coinsSpentElsewhere) {
      auto store =
          Redirar::Server::Store::Store::Open("sqlite:" + (Redirar::Server::Testing::Secrets().dir / "endrace.db").string(), 1);
      store->Write([&](Redirar::Server::Store::StoreTx& tx) { ASSERT_TRUE(tx.SpendCoins(account.id, coins)); });
      coins = 0;
    }

    Offline();
    device.UnlockOffline(kBought, kPrice);
    const Ran offline = device.Race(std::string("--track 03 --seed 8 --skill ") + c.skill);
    ASSERT_EQ(offline.status, 0) << offline.err;
    EXPECT_NE(offline.out.find(kTimeKeptText), std::string::npos) << offline.out;
    const std::int64_t kept = TrackTime(device.Stored("track-03").RoundTime).ToMilliseconds();
    ASSERT_GT(kept, 0);
    std::smatch beaten;
    const std::uint32_t worth =
        std::regex_search(offline.out, beaten, std::regex("Trophies beaten: .+, worth (\\d+) coins"))
            ? static_cast<std::uint32_t>(std::stoul(beaten[1]))
            : 0;

    Online();
    const Ran online = device.Race("--track 01 --skill 0.2 --seed 8");
    ASSERT_EQ(online.status, 0) << online.err;
    const auto intro = view.Intro(view.Player(device));
    const auto row = std::find_if(intro.tracks.begin(), intro.tracks.end(),
                                  [&](const Redirar::UserIntroTracksResponseData& t) { return t.id == kBought; });
    ASSERT_NE(row, intro.tracks.end());
    const auto unlocked = *device.StoredProfile().unlockedTracks;
    const bool listed = std::find(unlocked.begin(), unlocked.end(), kBought) != unlocked.end();
    if (!c.coinsSpentElsewhere) {
      EXPECT_TRUE(row->unlocked) << online.out << online.err;
      EXPECT_TRUE(listed);
      ASSERT_TRUE(view.Position(kBought)) << online.out << online.err;
      EXPECT_EQ(view.Position(kBought)->time, kept) << "the kept race is on the board";
      EXPECT_EQ(Coins(intro), coins - kPrice + worth) << "the server charged its own coins, once";
      EXPECT_FALSE(device.Find("pendingUploads.dat"));
    } else {
      EXPECT_FALSE(row->unlocked) << "no coins at the server, no track";
      EXPECT_FALSE(listed) << "the device takes the server's word";
      EXPECT_FALSE(view.Position(kBought));
      EXPECT_EQ(Coins(intro), 0u);
      EXPECT_TRUE(device.Find("pendingUploads.dat")) << "the race waits on the device";
      EXPECT_EQ(TrackTime(device.Stored("track-03").RoundTime).ToMilliseconds(), kept);
    }
  }
}

}  // namespace
