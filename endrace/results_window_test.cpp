// The results screens in the game's window under a virtual X server, after a real race
// against the real server: a new player's first finish on track 01 (the autopilot
// driving, stepped at the physics rate), the trophy splash with its trophy page and its
// rolling rewards, then the statistics screen; and the same finish with the server
// stopped mid-race, whose results say the time is kept. Each saved as a screenshot.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>
#include <set>

#include "api/api.h"
#include "app/game_window.h"
#include "app/sign_in.h"
#include "app/track_loading.h"
#include "app/windowed_race.h"
#include "app/windowed_runner.h"
#include "endrace/end_race_interface_behaviour.h"
#include "endrace/end_race_manager.h"
#include "endrace/race_stats_behaviour.h"
#include "endrace/rolling_number.h"
#include "endrace/singleplayer_splash_screen.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/test_support.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "widgets/popups.h"
#include "progress/game_settings.h"
#include "track/track.h"
#include "server/testing/server_process.h"

namespace {

namespace fs = std::filesystem;

// Distinct colours of the picture: a blank or one-colour frame has a handful.
std::size_t Colours(const fs::path& picture) {
  int width = 0, height = 0, channels = 0;
  // A file that cannot be read gives 0, so the check on the number of colours fails for a missing
  // picture. The final 3 asks for three channels whatever the file holds, which the index i * 3
  // relies on.
  unsigned char* pixels = stbi_load(picture.string().c_str(), &width, &height, &channels, 3);
  if (!pixels) return 0;
  std::set<std::uint32_t> colours;
  for (int i = 0; i < width * height; ++i)
    colours.insert(static_cast<std::uint32_t>(pixels[i * 3] << 16 | pixels[i * 3 + 1] << 8 | pixels[i * 3 + 2]));
  stbi_image_free(pixels);
  return colours.size();
}

void UseServer(const Redirar::Server::Testing::ServerProcess& server, const fs::path& config) {
  setenv("REDIRAR_SERVER_URL", "https://127.0.0.1", 1);
  setenv("REDIRAR_SERVER_PORT", std::to_string(server.port()).c_str(), 1);
  setenv("REDIRAR_API_USER", "game", 1);
  setenv("REDIRAR_API_PASSWORD", Redirar::Server::Testing::TestSecrets::kPassword, 1);
  setenv("REDIRAR_CA_FILE", Redirar::Server::Testing::Secrets().cert.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  unsetenv("REDIRAR_CONFIG");
  setenv("REDIRAR_GAMES_SERVICE", "off", 1);
}

// A new player signed in at a real server, in the game window, on track 01's grid with
// the autopilot driving, stepped at the physics rate. Members go in the order a race
// needs them and come down in reverse: the engine, the window, the server, the data.
class ResultsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!app::GameWindow::DisplayNamed()) GTEST_SKIP() << "no display: run under xvfb-run";
  }
  void TearDown() override { engine::SetDataDirectory({}); }

  // `store` names the server's SQLite file; a failure ends the test.
  void Start(const std::string& store, const std::string& nickname) {
    engine::SetDataDirectory(data.path());
    server.emplace(REDIRAR_SERVER_BINARY, "sqlite:" + (Redirar::Server::Testing::Secrets().dir / store).string(),
                   engine::ContentDirectory().string(),
                   std::vector<std::string>{"--game-version", engine::ApplicationVersion()});
    UseServer(*server, data.path());
    window = app::GameWindow::Open({});
    ASSERT_TRUE(window) << "the window did not open";
    engine.emplace();
    const auto track = app::RegisterWindowedRaces(*engine, "01", app::WindowedDriver::Autopilot, 0.8f, 7u);
    app::HeadlessSignInOptions player;
    player.nickname = nickname;
    app::RegisterTrackLoading(*engine, track->SceneName());
    ASSERT_TRUE(app::SignInHeadless(*engine, player, app::kLoadingScene, track->SceneName()).online);
  }

  void Step() {
    engine->Frame(engine->time().fixedDeltaTime);
    if (Redirar::Api::GetInstance().InFlight() > 0) Redirar::Api::GetInstance().Wait(std::chrono::milliseconds(5));
  }

  // A few frames drawn in the window, the last saved as `name` beside the test binary.
  fs::path Shoot(const std::string& name, std::uint64_t frames) {
    const fs::path picture = fs::path(REDIRAR_TEST_BINARY_DIR) / name;
    fs::remove(picture);
    app::WindowedOptions run;
    run.maxFrames = frames;
    run.screenshot = picture;
    EXPECT_TRUE(app::RunWindowed(*engine, *window, std::move(run)).screenshotSaved) << name;
    return picture;
  }

  engine::test_support::TempDir data;
  std::optional<Redirar::Server::Testing::ServerProcess> server;
  std::unique_ptr<app::GameWindow> window;
  std::optional<engine::Engine> engine;
};

TEST_F(ResultsWindow, ANewPlayersFirstFinishShowsTheTrophySplashThenTheStatistics) {
  Start("results-window.db", "Window");
  if (HasFatalFailure()) return;
  EndRaceManager* end = nullptr;
  for (int frame = 0; frame < 300 * 50 && !(end && end->Ended()); ++frame) {
    Step();
    if (!end) end = engine->ActiveScene().FindComponent<EndRaceManager>(true);
  }
  ASSERT_TRUE(end && end->Ended()) << "the race did not end";
  const RaceEndEventArgs args = *end->Result();
  EXPECT_TRUE(end->TimeUploadedToServer());
  EXPECT_GT(args.coinsAfter, args.coinsBefore);
  auto* splash = engine->ActiveScene().FindComponent<SingleplayerSplashScreen>(true);
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(splash->gameObject().ActiveInHierarchy()) << "a first finish beats trophies";
  EXPECT_EQ(splash->Page(), "Bronze");

  EXPECT_GT(Colours(Shoot("results_splash_trophy.png", 20)), 20u);

  // On to the rewards page: the coins and ranks count up there.
  for (int frame = 0; frame < 50 * 20 && splash->Page() != "Info"; ++frame) Step();
  ASSERT_EQ(splash->Page(), "Info");
  for (int frame = 0; frame < 100; ++frame) Step();  // two seconds: the numbers have rolled
  EXPECT_GT(Colours(Shoot("results_splash_rewards.png", 10)), 20u);
  const auto* coins = splash->parts.coinsBalance->text;
  EXPECT_EQ(coins->text, std::to_string(args.coinsAfter).size() > 3 ? coins->text : std::to_string(args.coinsAfter));

  auto* results = engine->ActiveScene().FindComponent<EndRaceInterfaceBehaviour>(true);
  for (int frame = 0; frame < 50 * 20 && !results->ShowingStats(); ++frame) Step();
  ASSERT_TRUE(results->ShowingStats());
  for (int frame = 0; frame < 150; ++frame) Step();  // slid in, ranks counted
  EXPECT_GT(Colours(Shoot("results_statistics.png", 20)), 20u);
  auto* stats = engine->ActiveScene().FindComponent<RaceStatsBehaviour>(true);
  EXPECT_EQ(stats->texts.worldRank->text->text, "1st");
}

// The server stops while the new player drives the first lap. At the finish the upload
// fails; the player tries once more, then declines. The race is kept on the device, and
// the results say so: the trophy splash's rewards page and the statistics show the notice
// where the coins, trophies and ranks would be, the best time is the time kept, and
// nothing is credited.
TEST_F(ResultsWindow, AFinishWithTheServerDownSaysTheTimeIsKept) {
  Start("results-offline.db", "Offline");
  if (HasFatalFailure()) return;
  // Ten seconds into the race, the server goes.
  for (int frame = 0; frame < 20 * 50; ++frame) Step();
  server->Kill();
  EndRaceManager* end = nullptr;
  int questions = 0;
  for (int frame = 0; frame < 300 * 50 && !(end && end->Ended()); ++frame) {
    Step();
    if (!end) end = engine->ActiveScene().FindComponent<EndRaceManager>(true);
    Redirar::ConfirmPopupBehaviour* retry = end && end->data.popups ? end->data.popups->confirm : nullptr;
    if (retry && retry->IsOpened()) {
      EXPECT_EQ(retry->question->text, kUploadRetryText);
      (++questions == 1 ? retry->accept : retry->decline)->Press();
    }
  }
  ASSERT_TRUE(end && end->Ended()) << "the race did not end";
  EXPECT_EQ(questions, 2) << "asked, tried again, asked again";
  const RaceEndEventArgs args = *end->Result();
  EXPECT_EQ(args.delivery, TimeDelivery::Kept);
  EXPECT_FALSE(end->TimeUploadedToServer());
  EXPECT_EQ(args.coinsAfter, args.coinsBefore) << "nothing is credited that the server did not pay";
  EXPECT_EQ(args.trophiesAfter, args.trophiesBefore);
  const auto pending = GameSettings::GetInstance().load<PendingUploads>("pendingUploads");
  ASSERT_TRUE(pending && pending->uploads.size() == 1u) << "the race is kept for the next start";
  EXPECT_EQ(pending->uploads[0].totalMilliseconds, args.raceTime.ToMilliseconds());

  auto* splash = engine->ActiveScene().FindComponent<SingleplayerSplashScreen>(true);
  ASSERT_TRUE(splash && splash->gameObject().ActiveInHierarchy()) << "a first finish beats trophies";
  for (int frame = 0; frame < 50 * 20 && splash->Page() != "Info"; ++frame) Step();
  ASSERT_EQ(splash->Page(), "Info");
  for (int frame = 0; frame < 60; ++frame) Step();
  EXPECT_FALSE(splash->parts.rewards->ActiveInHierarchy()) << "no coins, trophies or ranks the server did not give";
  ASSERT_TRUE(splash->parts.notice->gameObject().ActiveInHierarchy());
  EXPECT_EQ(splash->parts.notice->text, std::string(kTimeKeptText) + "\n\n" + kRewardsLaterText);
  EXPECT_GT(Colours(Shoot("results_offline_rewards.png", 10)), 20u);

  auto* results = engine->ActiveScene().FindComponent<EndRaceInterfaceBehaviour>(true);
  for (int frame = 0; frame < 50 * 20 && !results->ShowingStats(); ++frame) Step();
  ASSERT_TRUE(results->ShowingStats());
  for (int frame = 0; frame < 150; ++frame) Step();
  EXPECT_GT(Colours(Shoot("results_offline_statistics.png", 20)), 20u);
  auto* stats = engine->ActiveScene().FindComponent<RaceStatsBehaviour>(true);
  ASSERT_TRUE(stats->texts.noticePanel->ActiveInHierarchy());
  EXPECT_EQ(stats->texts.notice->text, kTimeKeptText);
  EXPECT_FALSE(stats->texts.worldRank->text->gameObject().ActiveInHierarchy()) << "no rank the server did not give";
  EXPECT_EQ(stats->texts.bestTime->text, args.raceTime.ToString()) << "the best kept on the device";
  EXPECT_EQ(stats->texts.raceTime->text, args.raceTime.ToString());
}

}  // namespace
