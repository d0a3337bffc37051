// The start-up sequence against the real redirar-server on a loopback port: every road
// from launch to the next scene, driven through the popups the way a player drives them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "api/test_support.h"
#include "api/date_time.h"
#include "api/player_records.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "model/car_data.h"
#include "widgets/popups.h"
#include "progress/game_settings.h"
#include "saves/base64.h"
#include "saves/cloud.h"
#include "saves/ghost_file.h"
#include "model/session.h"
#include "server/testing/lap_ghost.h"
#include "server/testing/server_process.h"
#include "services/games_service.h"
#include "startup/intro_scene.h"
#include "startup/push_subscription.h"
#include "startup/intro_screen_behaviour.h"
#include "startup/player_popups.h"
#include "startup/player_state.h"
#include "services/recording_analytics.h"

namespace Redirar {
namespace {

namespace fs = std::filesystem;
using Stage = IntroScreenBehaviour::Stage;
using Server::Testing::ServerProcess;

using Tracking::RecordingAnalytics;

// Each server gets its own SQLite file; the number from FreePort in the name only serves to tell
// databases apart. Tests read the port the server really listens on from port().
std::unique_ptr<ServerProcess> StartServer(std::vector<std::string> extra = {}) {
  // The test server announces version 1.2.3.
  std::vector<std::string> args = std::move(extra);
  return std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY,
                                         "sqlite:" + (Server::Testing::Secrets().dir /
                                                      ("intro-" + std::to_string(Server::Testing::FreePort()) + ".db"))
                                                         .string(),
                                         engine::ContentDirectory().string(), std::move(args));
}

// The server is reached over https on the loopback address. CaFile names the test certificate, so
// that the client has an authority to check the server against.
ApiSettings SettingsFor(int port) {
  ApiSettings settings;
  settings.server = ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(port), "test"};
  settings.User = "game";
  settings.Password = Server::Testing::TestSecrets::kPassword;
  settings.CaFile = Server::Testing::Secrets().cert.string();
  return settings;
}

// One launch of the game: its own engine over a data directory, the start-up scene and
// a scene to go on to.
struct Launch {
  // The data directory is set before the scene is built, because the device id and the local files
  // depend on it. Both scenes are registered before the load, and FindIntro can only find the
  // component once the scene exists. The settings, the Api and the data directory are
  // process-wide, so one launch has to end before the next one begins; the tests use blocks for
  // that.
  Launch(const fs::path& dataDir, ApiSettings settings, bool gamesServiceOn, std::string version = "1.2.3",
         PushSubscriber* push = nullptr)
      : preferences(dataDir / "preferences.json"), games(dataDir) {
    engine::SetDataDirectory(dataDir);
    GameSettings::GetInstance().SetDataDirectory(dataDir);
    Api::GetInstance().Configure(std::move(settings));
    auto source = std::make_unique<engine::ScriptedInput>();
    // The raw pointer is taken before the source moves into Input. It stays good as long as input
    // lives.
    keys = source.get();
    input = std::make_unique<engine::Input>(engine, std::move(source));
    engine.RegisterScene("Next", [](engine::Scene& s) { s.CreateObject("NextScene"); });
    IntroSceneOptions options;
    options.levelAfterIntro = "Next";
    options.analytics = &analytics;
    // The LocalGamesService exists in each launch; passing nullptr is what turns the games service
    // off for the sequence.
    options.gamesService = gamesServiceOn ? &games : nullptr;
    options.preferences = &preferences;
    options.applicationVersion = std::move(version);
    options.steps.push = push;
    RegisterIntroScene(engine, std::move(options));
    engine.LoadScene(kIntroScene);
    intro = FindIntro(engine);
  }
  // Unsets the process-wide directory, so that no later code writes into a temporary directory
  // that is about to be deleted.
  ~Launch() { engine::SetDataDirectory({}); }

  // Returns false when the time runs out first. Tests also pass a condition that is never true,
  // just to let frames go by.
  bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
    return Redirar::Testing::RunFramesUntil([this] { engine.Frame(0.02f); }, done, seconds);
  }
  // Suited to stages where the sequence stops and waits for the player. A stage that begins and
  // ends within one frame could be missed here.
  bool Reaches(Stage stage) {
    return RunUntil([&] { return intro && intro->stage() == stage; });
  }
  // Looks at the scene's name and leaves intro alone, since that pointer belongs to the start-up
  // scene and must not be used after the next scene has opened.
  bool ReachesNextScene() {
    return RunUntil([&] { return engine.ActiveScene().Name() == "Next"; });
  }
  // Key taps need a frame without the key before and after.
  void Tap(engine::Key key) {
    engine.Frame(0.02f);
    keys->TapKey(key);
    engine.Frame(0.02f);
    engine.Frame(0.02f);
  }
  // The text goes to whatever field has the focus, and the one frame lets that field take it in.
  void Type(const std::string& text) {
    keys->TypeText(text);
    engine.Frame(0.02f);
  }
  NicknamePopupBehaviour& Nickname() { return *intro->data.nicknameSelector; }
  NationalityPopupBehaviour& Country() { return *intro->data.countrySelector; }
  // The field may already hold the offered user name or a refused nickname, so it is emptied
  // first; otherwise the typed letters could be added to the old ones. Return then submits.
  void ChooseNickname(const std::string& nickname) {
    Nickname().SetNickname("");
    Type(nickname);
    Tap(engine::Key::Return);
  }

  // Declared first and so destroyed last: input keeps hold of the engine and has to go before it.
  engine::Engine engine;
  engine::Preferences preferences;
  LocalGamesService games;
  RecordingAnalytics analytics;
  engine::ScriptedInput* keys = nullptr;
  std::unique_ptr<engine::Input> input;
  IntroScreenBehaviour* intro = nullptr;
};

// A device's push service with a stand-in push id.
class StandInPushService : public Tracking::PushService {
 public:
  // The callback is dropped, so the push id reaches the subscriber only through State(). Each
  // start is recorded, which lets a test count them.
  void Initialize(const std::string& appId, std::function<void(const std::string&)>) override {
    started.push_back(appId);
  }
  void SetInFocusDisplayNone() override { ++quietInFocus; }
  Tracking::PushDeviceState State() const override { return state; }
  // Tests change this between launches, as a player would change the notification setting of the
  // device.
  Tracking::PushDeviceState state;
  std::vector<std::string> started;
  int quietInFocus = 0;
};

// The real subscriber, noting what the server listed at each start-up.
class WatchedSubscriber : public PushSubscriber {
 public:
  explicit WatchedSubscriber(Tracking::PushService& push) : subscriber(push, "redirar-push") {}
  void Start() override { subscriber.Start(); }
  void Subscribe(std::uint32_t userId, const std::vector<OneSignalUser>& users) override {
    // Holds the list of the latest launch only. It is what the server knew before that launch sent
    // its own change, so the effect of a change shows up here one launch later.
    listed.clear();
    for (const OneSignalUser& u : users) listed.push_back(u.osid);
    subscriber.Subscribe(userId, users);
  }
  OneSignalBehaviour subscriber;
  std::vector<std::string> listed;
};

// Asks the server directly, outside any launch, the way a test checks its store.
struct ServerView {
  explicit ServerView(ApiSettings settings) : api(std::move(settings)) {}
  // Turns a callback request into a blocking call by pumping the Api until the callback has run.
  // With 500 rounds of 20 ms it waits about ten seconds, then returns the reply as it was
  // constructed, and the caller's check of the code has to notice.
  Response Ask(const std::function<void(Api::Callback)>& send) {
    Response reply;
    bool done = false;
    send([&](const Response& r) {
      reply = r;
      done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) {
      api.Pump();
      if (!done) api.Wait(std::chrono::milliseconds(20));
    }
    return reply;
  }
  // Any code but 200 gives nullopt, so a player who does not exist and a request that failed look
  // the same to the test.
  std::optional<CreateUserResponseData> DevicePlayer(const std::string& deviceId) {
    const Response r = Ask([&](auto cb) { api.GetDevicePlayer(deviceId, cb); });
    if (r.code != 200) return std::nullopt;
    return Json::Read<CreateUserResponseData>(r.body);
  }
  std::optional<CreateUserResponseData> GamesServicePlayer(const std::string& id) {
    const Response r = Ask([&](auto cb) { api.GetGooglePlayPlayer(id, cb); });
    if (r.code != 200) return std::nullopt;
    return Json::Read<CreateUserResponseData>(r.body);
  }
  engine::Engine engine;  // the Api is a component
  Api api;
};

// The tests of a suite share one server, so accounts and nicknames made by one test are still
// there for the next, and each test has to use nicknames of its own. The temporary directory is
// new for each test, which gives each its own device id.
struct IntroTest : ::testing::Test {
  // The suite owns the server through a plain static pointer and deletes it in TearDownTestSuite.
  // LinkOffer inherits both functions and so runs against a server of its own.
  static void SetUpTestSuite() { server = StartServer().release(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  ApiSettings Settings() const { return SettingsFor(server->port()); }
  // Gives the id that a later Launch over the same directory will use, so a test can create the
  // account at the server beforehand. It leaves the data directory unset, so call it while no
  // Launch is alive.
  std::string DeviceIdOf(const fs::path& dir) {
    engine::SetDataDirectory(dir);
    std::string id = engine::DeviceId();
    engine::SetDataDirectory({});
    return id;
  }
  static ServerProcess* server;
  engine::test_support::TempDir dir;
};
ServerProcess* IntroTest::server = nullptr;

// The first launch creates the player through both popups, including one refused nickname. The
// second launch over the same directory must get through without any popup.
TEST_F(IntroTest, ANewDevicePlayerChoosesCountryAndNicknameAndReturnsSilently) {
  {
    ServerView view(Settings());
    // Another device takes the nickname first, so that the attempt below is refused by the server
    // itself.
    ASSERT_EQ(view.Ask([&](auto cb) { view.api.CreateDeviceUser("someone-else", "Taken", 1, {1}, cb); }).code, 201);
  }
  std::string deviceId;
  {
    Launch game(dir.path(), Settings(), false);
    ASSERT_TRUE(game.Reaches(Stage::ChoosingCountry));
    EXPECT_TRUE(game.Country().IsOpened());
    deviceId = engine::DeviceId();
    game.Tap(engine::Key::RightArrow);  // from the default (first) to the next country
    // Read while the popup is still open, to be compared later with the local setting and with the
    // account stored at the server.
    const std::uint32_t country = game.Country().Selected()->countryId;
    game.Tap(engine::Key::Return);
    ASSERT_TRUE(game.Reaches(Stage::ChoosingNickname));
    EXPECT_EQ(game.Nickname().input->GetText(), "") << "a device account has no name to offer";

    game.ChooseNickname("TAKEN");  // names are unique whatever their case
    // The stage is the same for the first prompt and for the repeated one, so the wait looks for
    // an open popup that shows an error.
    ASSERT_TRUE(game.RunUntil([&] { return game.Nickname().IsOpened() && !game.Nickname().error->text.empty(); }));
    EXPECT_EQ(game.Nickname().error->text, "This nickname is already taken. Please choose another one.");
    game.ChooseNickname("Ana");
    ASSERT_TRUE(game.ReachesNextScene());

    EXPECT_EQ(Kestrix::PlayerState::GetInstance()->GetNickname(), "Ana");
    EXPECT_EQ(GameSettings::GetInstance().NationId, country);
    EXPECT_FALSE(Kestrix::Saves::Session::GetInstance().PlayerKey().empty());
    EXPECT_TRUE(Api::GetInstance().authenticated());
    // The whole list is compared, so an event that is missing, repeated or out of order fails the
    // test. The refused nickname must not add a second newUsers.
    EXPECT_EQ(game.analytics.progress, (std::vector<std::string>{"newUsers", "countrySelected", "mainMenu"}));
    EXPECT_EQ(game.analytics.timings, (std::vector<std::string>{"AuthDevice", "UserIntro", "SyncLocalFiles"}));
    EXPECT_EQ(game.analytics.screens, std::vector<std::string>{kIntroScene});
    EXPECT_TRUE(fs::exists(dir / deviceId / "playerProfile.dat"));

    // A second client asks the server, which shows that the account was stored there and not just
    // kept in the game's own state.
    ServerView view(Settings());
    const auto stored = view.DevicePlayer(deviceId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->nickname, "Ana");
    EXPECT_EQ(stored->country, static_cast<std::int32_t>(country));
  }
  // A file the first-launch migration would delete: a second launch leaves it alone.
  engine::test_support::WriteFile(dir / deviceId / "track-01-playerBest.dat", "kept");
  {
    Launch game(dir.path(), Settings(), false);
    ASSERT_TRUE(game.ReachesNextScene());
    // These progress events belong to a new player's first launch; a returning player reports none
    // of them.
    EXPECT_TRUE(game.analytics.progress.empty());
    EXPECT_EQ(Kestrix::PlayerState::GetInstance()->GetNickname(), "Ana");
    EXPECT_TRUE(fs::exists(dir / deviceId / "track-01-playerBest.dat"));
  }
}

TEST_F(IntroTest, AGamesServicePlayerIsOfferedTheUserNameAndSignsInLater) {
  std::string gid;
  {
    Launch game(dir.path(), Settings(), true);
    ASSERT_TRUE(game.Reaches(Stage::ChoosingCountry));
    // Return without an arrow key accepts the country that is selected by default.
    game.Tap(engine::Key::Return);
    ASSERT_TRUE(game.Reaches(Stage::ChoosingNickname));
    // The offered name is cut to 24 characters: a user name of 30 would appear as its first 24.
    EXPECT_EQ(game.Nickname().input->GetText(), OperatingSystemUserName().substr(0, 24));
    game.ChooseNickname("GamesAna");
    ASSERT_TRUE(game.ReachesNextScene());
    gid = Api::GetInstance().GetExternalId();
    EXPECT_TRUE(gid.starts_with("local-"));
    EXPECT_TRUE(Kestrix::PlayerState::GetInstance()->IsGooglePlay());
    EXPECT_EQ(game.analytics.timings.front(), "GooglePlay");
  }
  {
    Launch game(dir.path(), Settings(), true);
    // Getting here without a key press shows that the account was found. A country popup would
    // have held the sequence until the wait ran out.
    ASSERT_TRUE(game.ReachesNextScene());
    EXPECT_EQ(Api::GetInstance().GetExternalId(), gid) << "the local games service keeps its player id";
  }
  ServerView view(Settings());
  const auto stored = view.GamesServicePlayer(gid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->nickname, "GamesAna");
}

// A device that already raced as a device account signs in to the games service.
struct LinkOffer : IntroTest {
  std::string deviceId;
  std::string phone;  // the device account's nickname
  // The account is made under the id the launch will find in this directory. Nicknames are unique
  // at the server and both tests share one, so the name takes six characters from the device id:
  // an id starting with 3fa9c1 gives Phone3fa9c1.
  void SetUp() override {
    deviceId = DeviceIdOf(dir.path());
    phone = "Phone" + deviceId.substr(0, 6);
    ServerView view(Settings());
    ASSERT_EQ(view.Ask([&](auto cb) { view.api.CreateDeviceUser(deviceId, phone, 2, {1}, cb); }).code, 201);
    // A file in the device account's folder, there to show whether the sequence deletes that
    // folder or leaves it.
    engine::test_support::WriteFile(dir / deviceId / "playerStats-track-01.dat", "the device's records");
  }
};

TEST_F(LinkOffer, AcceptedLinksTheAccountsAndDropsTheDeviceFiles) {
  Launch game(dir.path(), Settings(), true);
  ASSERT_TRUE(game.Reaches(Stage::LinkOffer));
  LinkAccountsPopupBehaviour& offer = *game.intro->data.linkAccountOffer;
  EXPECT_TRUE(offer.IsOpened());
  // The message has to name both sides, the device account and the games-service user, so that the
  // player knows what is being joined.
  EXPECT_NE(offer.message->text.find(phone), std::string::npos);
  EXPECT_NE(offer.message->text.find(OperatingSystemUserName()), std::string::npos);
  game.Tap(engine::Key::Return);
  ASSERT_TRUE(game.ReachesNextScene());
  // The linked player keeps the device account's nickname; neither the country nor the nickname is
  // asked for.
  EXPECT_EQ(Kestrix::PlayerState::GetInstance()->GetNickname(), phone);
  EXPECT_FALSE(fs::exists(dir / deviceId));

  ServerView view(Settings());
  const auto linked = view.GamesServicePlayer(Api::GetInstance().GetExternalId());
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->nickname, phone);
}

TEST_F(LinkOffer, DeclinedMakesANewGamesServicePlayer) {
  Launch game(dir.path(), Settings(), true);
  ASSERT_TRUE(game.Reaches(Stage::LinkOffer));
  // Escape declines the offer, and the sequence goes on as for a new player.
  game.Tap(engine::Key::Escape);
  ASSERT_TRUE(game.Reaches(Stage::ChoosingCountry));
  game.Tap(engine::Key::Return);
  ASSERT_TRUE(game.Reaches(Stage::ChoosingNickname));
  game.ChooseNickname("FreshBo");
  ASSERT_TRUE(game.ReachesNextScene());
  EXPECT_TRUE(fs::exists(dir / deviceId)) << "the device account stays as it was";
  ServerView view(Settings());
  EXPECT_EQ(view.GamesServicePlayer(Api::GetInstance().GetExternalId())->nickname, "FreshBo");
  EXPECT_EQ(view.DevicePlayer(deviceId)->nickname, phone);
}

TEST_F(IntroTest, TheServerCannotBeReachedAndThePlayerRacesOffline) {
  ApiSettings nowhere = Settings();
  // A port that was free a moment ago, so nothing is expected to answer there.
  nowhere.server.Port = static_cast<std::uint32_t>(Server::Testing::FreePort());
  Launch game(dir.path(), nowhere, false);
  ASSERT_TRUE(game.Reaches(Stage::ConnectionFailed));
  ConfirmPopupBehaviour& failed = *game.intro->data.popups->confirm;
  EXPECT_TRUE(failed.IsOpened());
  EXPECT_EQ(failed.question->text, "The connection to the server failed.\nYou can still race offline.");
  EXPECT_EQ(game.analytics.exceptions, std::vector<std::string>{"Failed to authorize device 599"});
  // Accepting this popup means playing offline; until then the sequence waits.
  failed.accept->Press();
  ASSERT_TRUE(game.ReachesNextScene());
  EXPECT_FALSE(Api::GetInstance().authenticated());
  // The next scene relies on the player state, so it has to exist without a server too.
  ASSERT_NE(Kestrix::PlayerState::GetInstance(), nullptr);
}

TEST_F(IntroTest, WithoutAServerConfiguredTheGameGoesOfflineWithoutAsking) {
  // Empty settings mean that no server is configured. The games service is on, so this also covers
  // the road that begins with the sign-in. A popup on the way would stop the launch from reaching
  // the next scene.
  Launch game(dir.path(), ApiSettings{}, true);
  ASSERT_TRUE(game.ReachesNextScene());
  EXPECT_TRUE(game.analytics.exceptions.empty());
  EXPECT_FALSE(Api::GetInstance().authenticated());
}

TEST_F(IntroTest, MaintenanceStopsTheSequence) {
  // A separate server in maintenance, so the one shared by the suite goes on serving the other
  // tests.
  auto down = StartServer({"--maintenance", "true"});
  Launch game(dir.path(), SettingsFor(down->port()), false);
  ASSERT_TRUE(game.Reaches(Stage::Maintenance));
  EXPECT_TRUE(game.intro->data.serverMaintenance->IsOpened());
  EXPECT_FALSE(game.intro->data.countrySelector->IsOpened());
  // Lets frames pass for 0.3 seconds to show that the sequence stays put. The result is always
  // false and is not looked at.
  game.RunUntil([] { return false; }, 0.3);
  EXPECT_EQ(game.engine.ActiveScene().Name(), kIntroScene);
  EXPECT_TRUE(game.analytics.timings.empty()) << "no timing after a 503";
  game.intro->data.serverMaintenance->decline->Press();
  EXPECT_TRUE(game.engine.QuitRequested());
}

TEST_F(IntroTest, ANewerGameVersionAsksForTheUpdate) {
  const std::string deviceId = DeviceIdOf(dir.path());
  {
    ServerView view(Settings());
    // With an account already there the launch goes straight to the version check, without the
    // popups for a new player.
    ASSERT_EQ(view.Ask([&](auto cb) { view.api.CreateDeviceUser(deviceId, "OldCar", 1, {1}, cb); }).code, 201);
  }
  // The server runs 1.2.3; the same text in other letters counts as another version too.
  Launch game(dir.path(), Settings(), false, "1.2.3-rc");
  ASSERT_TRUE(game.Reaches(Stage::UpdateRequired));
  ConfirmPopupBehaviour& update = *game.intro->data.popups->gameUpdate;
  EXPECT_TRUE(update.IsOpened());
  EXPECT_EQ(update.question->text, "New version is available. Please update the game.");
  game.RunUntil([] { return false; }, 0.3);
  EXPECT_EQ(game.engine.ActiveScene().Name(), kIntroScene);
}

// The player's records live at the server: their times and ranks in the intro, their
// top speeds and reactions in the cloud copy of the save file.
TEST_F(IntroTest, AWipedDataDirectoryGetsItsRecordsBackOnTheFirstSync) {
  // The first install has its own directory, so the one used by the launch below really starts out
  // empty.
  engine::test_support::TempDir first;
  const std::string deviceId = DeviceIdOf(first.path());
  std::vector<std::int64_t> splits;
  {
    // The first install: a race on track-01 stored locally, uploaded, and its save file
    // sent to the cloud the way the end of a race does.
    ServerView view(Settings());
    const Response created =
        view.Ask([&](auto cb) { view.api.CreateDeviceUser(deviceId, "Wiped", 1, {1}, cb); });
    ASSERT_EQ(created.code, 201);
    const auto account = Json::Read<CreateUserResponseData>(created.body);
    // What a launch would do by itself: put the account's key into the session and ask for the
    // intro before anything is uploaded.
    Kestrix::Saves::Session::GetInstance().SetPlayerKey(account->key);
    ASSERT_EQ(view.Ask([&](auto cb) { view.api.UserIntro(account->id, LocalDateTimeNow(), cb); }).code, 200);

    Kestrix::Saves::ObjectStore store(first.path(), deviceId);
    Statistic raced("track-01");
    // Seconds here, milliseconds in the upload below: 61.5 and 61500 are the same lap.
    raced.RoundTime = 61.5f;
    raced.TopSpeed(212);
    raced.StartReaction = 0.321f;
    // The splits the lap below crosses, as the race would have kept them.
    const auto lap = Server::Testing::MakeLap(1, 61500);
    // Splits come in milliseconds and gap times are kept in seconds, so 20500 would become 20.5.
    // Gap 1 takes the split at index 0.
    raced.SetGapTime(1, static_cast<float>(lap.splits.at(0)) / 1000.0f);
    raced.SetGapTime(2, static_cast<float>(lap.splits.at(1)) / 1000.0f);
    splits = lap.splits;
    store.save(raced);
    store.save(Statistic("track-02"));  // never raced: not in the save file

    // A lap the server's lap check accepts: an even run along track 1.
    ASSERT_EQ(view.Ask([&](auto cb) { view.api.FinishedRace(1, 61500, lap.splits, {}, lap.ghost, cb); }).code, 201);

    const auto tracks = Kestrix::Saves::ShippedSaveTracks();
    const Kestrix::Saves::SaveFile save = Kestrix::Saves::FromLocalFiles(store, tracks);
    ASSERT_EQ(save.body.stats.size(), 1u);
    auto cloud = Kestrix::Saves::Cloud::Create(view.api);
    // The object has no other job than to run the routine, since routines are started on a
    // component.
    auto& uploader = view.engine.ActiveScene().CreateObject("Uploader").AddComponent<engine::Component>();
    bool stored = false;
    // The lambda needs a name: a coroutine lambda reads its captures from the lambda object, which
    // therefore has to outlive the routine.
    auto upload = [&]() -> engine::Routine {
      co_await cloud->StoreSaveFile(Kestrix::Saves::SaveFileSerializer::Default(tracks).serialize(save));
      stored = true;
    };
    uploader.StartRoutine(upload());
    // Frame moves the routine on and Pump delivers the reply it waits for, so both are needed in
    // each round. The loop gives up after 500 rounds.
    for (int i = 0; i < 500 && !stored; ++i) {
      view.engine.Frame(0.02f);
      view.api.Pump();
      view.api.Wait(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(stored);
    ASSERT_FALSE(view.DevicePlayer(deviceId)->profile.empty());
  }

  // A new install on the same device: nothing left but the device's identity.
  engine::test_support::WriteFile(dir / "device-id", deviceId + "\n");
  Launch game(dir.path(), Settings(), false);
  ASSERT_TRUE(game.ReachesNextScene());
  const Statistic restored = GameSettings::GetInstance().getTrackStatistic("track-01");
  EXPECT_FLOAT_EQ(restored.RoundTime, 61.5f);
  EXPECT_FLOAT_EQ(restored.GetGapTime(1), static_cast<float>(splits.at(0)) / 1000.0f);
  EXPECT_FLOAT_EQ(restored.GetGapTime(2), static_cast<float>(splits.at(1)) / 1000.0f);
  EXPECT_FLOAT_EQ(restored.TopSpeed(), 212);
  EXPECT_FLOAT_EQ(restored.StartReaction, 0.321f);
  // No other test here sends a race, so this player is alone on the track: first in rank, with the
  // world record equal to the own time.
  EXPECT_EQ(restored.WorldRank, 1u);
  EXPECT_FLOAT_EQ(restored.WorldRecord, 61.5f);
  // There is no countrySelected, because the account already exists and the country popup does not
  // open.
  EXPECT_EQ(game.analytics.progress, (std::vector<std::string>{"newUsers", "mainMenu", "firstRaceTime"}));
}


TEST_F(IntroTest, ThePushSubscriptionFollowsTheDevicesStateAcrossLaunches) {
  StandInPushService device;
  WatchedSubscriber push(device);
  // Only the first launch meets the popups. Each launch also waits until no request is in flight,
  // so that the next one sees its effect at the server.
  auto launch = [&](bool firstTime) {
    Launch game(dir.path(), Settings(), false, "1.2.3", &push);
    if (firstTime) {
      if (!game.Reaches(Stage::ChoosingCountry)) return false;
      game.Tap(engine::Key::Return);
      if (!game.Reaches(Stage::ChoosingNickname)) return false;
      game.ChooseNickname("Pushy");
    }
    // The subscription requests go out after the sync; their replies are not waited for.
    return game.ReachesNextScene() && game.RunUntil([] { return Api::GetInstance().InFlight() == 0; });
  };
  device.state = {"stand-in-push-1", true};
  ASSERT_TRUE(launch(true));
  // The list was fetched before this launch subscribed, so it is still empty.
  EXPECT_TRUE(push.listed.empty());
  EXPECT_EQ(device.started, std::vector<std::string>{"redirar-push"}) << "the push service starts with the start-up";
  EXPECT_EQ(device.quietInFocus, 1);

  // Listed and still subscribed: nothing is sent, so it stays listed once.
  ASSERT_TRUE(launch(false));
  EXPECT_EQ(push.listed, std::vector<std::string>{"stand-in-push-1"});
  ASSERT_TRUE(launch(false));
  EXPECT_EQ(push.listed, std::vector<std::string>{"stand-in-push-1"});

  // The player turned notifications off: this device's entry goes.
  device.state.subscribed = false;
  ASSERT_TRUE(launch(false));
  // The entry is still in the list this launch received; its removal is sent afterwards and shows
  // in the next launch.
  EXPECT_EQ(push.listed, std::vector<std::string>{"stand-in-push-1"});
  ASSERT_TRUE(launch(false));
  EXPECT_TRUE(push.listed.empty());

  // The desktop has no push service: nothing to subscribe, nothing sent.
  Tracking::NullPushService none;
  WatchedSubscriber desktop(none);
  {
    Launch game(dir.path(), Settings(), false, "1.2.3", &desktop);
    ASSERT_TRUE(game.ReachesNextScene() && game.RunUntil([] { return Api::GetInstance().InFlight() == 0; }));
  }
  // Goes back to the first subscriber to read the list again. Its device is still unsubscribed, so
  // an entry here could only come from the desktop launch.
  ASSERT_TRUE(launch(false));
  EXPECT_TRUE(push.listed.empty());
}

}  // namespace
}  // namespace Redirar
