// Fuel: the consumption rules, the tank, and the queue, initialisation and gate against
// the real redirar-server on a loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "api/test_support.h"
#include "api/api.h"
#include "api/date_time.h"
#include "api/intro_records.h"
#include "api/player_records.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "fuel/refuel.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "fuel/fuel_consumption_in_race.h"
#include "fuel/fuel_consumption_state.h"
#include "fuel/fuel_gate.h"
#include "fuel/fuel_header_button.h"
#include "fuel/fuel_startup.h"
#include "fuel/fuel_state.h"
#include "fuel/server_fuel_consumption.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "widgets/popup_builders.h"
#include "widgets/popups.h"
#include "race/race_time_controller.h"
#include "model/session.h"
#include "app/race_scenes.h"
#include "server/testing/server_process.h"

namespace Kestrix::Fuel {
namespace {

using Redirar::Api;
using Redirar::Response;
using Redirar::Server::Testing::ServerProcess;

// Attempts on one track of the given racing seconds each (rate 1 a minute, fee 1); a
// negative entry means going through the menu first. Returns the units charged.
std::vector<FuelConsumptionUnit> Charged(const std::vector<float>& attempts) {
  FuelConsumptionState& state = FuelConsumptionState::CreateFromServer(1, 1);
  std::vector<FuelConsumptionUnit> units;
  state.OnFuelUnit.Subscribe([&](FuelConsumptionUnit u) { units.push_back(u); });
  for (float seconds : attempts) {
    if (seconds < 0) {
      state.NonTrackScene();
      seconds = -seconds;
    }
    state.CurrentTrack(3);
    std::int32_t prev = state.GetConsumptionTick();
    // Frames of 1/50 s, as the in-race component runs them.
    for (float now = 0.02f; now <= seconds + 1e-4f; now += 0.02f) {
      state.RestartPayment();
      const std::int32_t ticks = state.CurrentTimeToTick(now);
      for (std::int32_t i = prev; i < ticks; ++i) state.FuelUnitConsumed();
      prev = ticks;
    }
  }
  return units;
}

TEST(FuelConsumption, EntryFeeOnTheFirstFrameAndARestartUnitOncePastATick) {
  struct Case {
    std::vector<float> attempts;
    int restartUnits;
  };
  for (const Case& c : {Case{{30, 5}, 0}, Case{{70, 5}, 1}, Case{{40, 40, 5}, 1}, Case{{40, 40, 30, 5}, 1}, Case{{40, 40, 50, 5}, 2}}) {
    const auto units = Charged(c.attempts);
    ASSERT_FALSE(units.empty());
    EXPECT_TRUE(units[0].isEntryFee);
    EXPECT_EQ(static_cast<int>(units.size()) - 1, c.restartUnits) << c.attempts.size();
    for (std::size_t i = 1; i < units.size(); ++i) EXPECT_EQ(units[i].amount, 1);
  }
  // Through the menu the same track is a new one: the entry fee again, nothing owed.
  const auto again = Charged({70, -5});
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(again[1].isEntryFee);
  // A frame that does not run adds no time: an attempt of no racing pays nothing.
  EXPECT_TRUE(Charged({0}).empty());
}

// The header's button: no number until a start-up read the tank (offline, never), then
// the amount; usable only once the tank is set up at the server and the first lap is done.
// Frames stop while the game is in the background; the canister's time does not.
TEST(CanisterCountdown, AGameBackFromTheBackgroundCountsFromTheTankAgain) {
  engine::Engine engine;
  FuelState::CreateFromServer(true, 3, 2, 0, 10, 100, 0);
  auto& countdown = engine.ActiveScene().CreateObject("Canister").AddComponent<CanisterCountdownBehaviour>();
  for (int i = 0; i < 10; ++i) engine.Frame(0.1f);
  EXPECT_EQ(countdown.GetTotalSeconds(), 99u);
  engine::ApplicationPause().Invoke(true);
  engine.time().realtimeSinceStartup += 60;  // a minute away, no frame run
  engine::ApplicationPause().Invoke(false);
  EXPECT_EQ(countdown.GetTotalSeconds(), 39u);
}

// The pulse tells the canister's whole seconds left on the first frame it runs, then once a
// second of game time: a paused game (time scale 0) gets only the first; a ready canister is 0.
TEST(FuelSystemPulse, OnceASecondOfGameTimeWithTheCanistersSecondsLeft) {
  struct Case {
    std::uint16_t freeAfter;
    float timeScale;
    std::vector<std::uint32_t> pulses;
  } cases[] = {
      {100, 1, {100, 99, 98}},
      {100, 0, {100}},
      {0, 1, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.freeAfter) + " at scale " + std::to_string(c.timeScale));
    engine::Engine engine;
    FuelState::CreateFromServer(true, 3, 2, 0, 10, c.freeAfter, 0);
    engine::GameObject& o = engine.ActiveScene().CreateObject("FreeFuel");
    auto& countdown = o.AddComponent<CanisterCountdownBehaviour>();
    auto& pulse = o.AddComponent<FuelSystemBehaviour>(&countdown);
    std::vector<std::uint32_t> told;
    pulse.OnCountdownUpdate.Subscribe([&told](std::uint32_t seconds) { told.push_back(seconds); });
    engine.time().timeScale = c.timeScale;
    for (int i = 0; i < 11; ++i) engine.Frame(0.25f);  // 2.75 s
    EXPECT_EQ(told, c.pulses);
    EXPECT_LT(pulse.timeSinceLastUpdate, pulse.updateFrequency);
  }
}

TEST(FuelHeaderButton, ShowsNoAmountUntilTheTankIsKnown) {
  engine::Engine engine;
  engine::GameObject& o = engine.ActiveScene().CreateObject("Fuel");
  auto& button = o.AddComponent<engine::Button>();
  auto& label = engine.ActiveScene().CreateObject("Text", &o).AddComponent<engine::Text>();
  o.AddComponent<FuelHeaderButtonBehaviour>(&button, &label, nullptr, [] { return true; });
  engine.Frame(0.02f);
  if (!FuelState::GetInstance()) {  // a process of its own under ctest: no start-up ran
    EXPECT_EQ(label.text, "Fuel");
    EXPECT_LT(label.DisplayedColor().a, 0.5f) << "greyed while unknown";
    EXPECT_FALSE(button.Interactable());
  }
  FuelState::CreateFromServer(false, 3, 2, 0, 10, 0, 0);
  engine.Frame(0.02f);
  EXPECT_EQ(label.text, "Fuel 0/10");
  EXPECT_EQ(label.DisplayedColor().a, 1.0f);
  EXPECT_FALSE(button.Interactable()) << "not set up at the server yet";
  FuelState::CreateFromServer(true, 3, 2, 7, 10, 0, 0);
  engine.Frame(0.02f);
  EXPECT_EQ(label.text, "Fuel 7/10");
  EXPECT_TRUE(button.Interactable());
}

TEST(FuelTank, ConfirmedChangesStayInTheTankButALobbyMayOverfillIt) {
  struct Case {
    std::uint8_t amount;
    std::int8_t change;
    std::uint8_t after;
  };
  for (const Case& c : {Case{3, -1, 2}, Case{0, -1, 0}, Case{9, 5, 10}, Case{4, 2, 6}}) {
    FuelState& tank = FuelState::CreateFromServer(true, 3, 2, c.amount, 10, 0, 0);
    std::vector<int> seen;
    tank.OnAmountChange.Subscribe([&](std::uint8_t a) { seen.push_back(a); });
    tank.AddAmount(c.change);
    EXPECT_EQ(tank.GetAmount(), c.after);
    EXPECT_EQ(seen, std::vector<int>{c.after});
  }
  FuelState& tank = FuelState::CreateFromServer(true, 3, 2, 0, 10, 100, 5);
  tank.SetAmount(12);
  EXPECT_EQ(tank.GetAmount(), 12);
  EXPECT_FALSE(tank.HasFreeCapacity(0));
  EXPECT_FLOAT_EQ(tank.GetRemainingCanisterTime(55), 50);
  EXPECT_FLOAT_EQ(tank.GetRemainingCanisterTime(106), -1);
}

// A player on a real server, with the game's process-wide fuel states made the way the
// start-up makes them.
struct FuelOnServer : ::testing::Test {
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path store = Redirar::Server::Testing::Secrets().dir /
                           ("fuel-" + std::to_string(Redirar::Server::Testing::FreePort()) + ".db");
    server = std::make_unique<ServerProcess>(REDIRAR_SERVER_BINARY, "sqlite:" + store.string(),
                                             engine::ContentDirectory().string());
    Redirar::ApiSettings settings;
    settings.server = Redirar::ServerDefinition{"https://127.0.0.1", static_cast<std::uint32_t>(server->port()), "test"};
    settings.User = "game";
    settings.Password = Redirar::Server::Testing::TestSecrets::kPassword;
    settings.CaFile = Redirar::Server::Testing::Secrets().cert.string();
    engine.RegisterScene("Menu", [](engine::Scene& s) { s.CreateObject("Menu"); });
    engine.LoadScene("Menu");
    Api::GetInstance().Configure(settings);
    const Response created = Ask([](auto cb) { Api::GetInstance().CreateDeviceUser("dev-fuel", "Fuel", 5, {1}, cb); });
    ASSERT_EQ(created.code, 201) << created.body;
    const auto account = Redirar::Json::Read<Redirar::CreateUserResponseData>(created.body);
    ASSERT_TRUE(account);
    Saves::Session::GetInstance().SetPlayerKey(account->key);
    startup.CreateFromIntro(Intro(account->id), 0);
    user = account->id;
  }
  void TearDown() override { Saves::Session::GetInstance().SetPlayerKey(""); }

  Redirar::UserIntroResponseData Intro(std::int32_t id) {
    const Response intro = Ask([id](auto cb) { Api::GetInstance().UserIntro(id, Redirar::LocalDateTimeNow(), cb); });
    EXPECT_EQ(intro.code, 200) << intro.body;
    return Redirar::Json::Read<Redirar::UserIntroResponseData>(intro.body).value_or(Redirar::UserIntroResponseData{});
  }
  // The tank as the server keeps it.
  int ServerTank() { return Intro(user).fuel_amount; }

  bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
    return Redirar::Testing::RunFramesUntil([this] { engine.Frame(0.02f); }, done, seconds);
  }
  Response Ask(const std::function<void(Api::Callback)>& send) {
    return Redirar::Testing::AskWhileRunning([this] { engine.Frame(0.02f); }, send);
  }
  void InitializeFuel() {
    bool done = false;
    startup.InitializeNewFuelPlayer([&] { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
  }
  // Burns units on the server through the game's queue while a consumer applies what it
  // confirms, as the race's fuel component does.
  ServerFuelConsumptionBehaviour& Queue() {
    ServerFuelConsumptionBehaviour& queue = ServerFuelConsumptionBehaviour::GetInstance();
    if (!applying_)
      applying_ = queue.OnFuelConsumed.Subscribe([](std::int8_t applied) { FuelState::GetInstance()->AddAmount(applied); });
    return queue;
  }

  engine::Engine engine;
  std::unique_ptr<ServerProcess> server;
  FuelStartup startup;
  std::int32_t user = 0;
  engine::EventToken applying_ = 0;
};

TEST_F(FuelOnServer, TheFirstGrantIsGivenOnceAndARaceBurnsTheEntryFee) {
  FuelState& tank = *FuelState::GetInstance();
  ASSERT_FALSE(tank.IsInitialized());
  InitializeFuel();
  EXPECT_TRUE(tank.IsInitialized());
  const int granted = tank.GetAmount();
  EXPECT_GT(granted, 1);
  EXPECT_EQ(ServerTank(), granted);
  // Set up already: the reply (200) leaves the tank as it is.
  tank.SetAmount(1);
  tank.SetInitialized(false);
  InitializeFuel();
  EXPECT_EQ(tank.GetAmount(), 1);
  EXPECT_FALSE(tank.IsInitialized());
  tank.SetAmount(static_cast<std::uint8_t>(granted));

  // A real race with the autopilot: the fee goes the moment the clock runs.
  Redirar::RaceScenesOptions race;
  race.track = "01";
  race.seed = 3;
  race.shadows = false;
  race.controls = false;
  race.autopilot = [](const Redirar::Track&) { return Race::AutopilotOptions{}; };
  Redirar::RegisterRaceScenes(engine, race);
  engine.LoadScene("track-01");
  auto* clock = engine.ActiveScene().FindComponent<RaceTimeController>(true);
  ASSERT_NE(clock, nullptr);
  ASSERT_TRUE(RunUntil([&] { return clock->IsTimeRunning(); }));
  ASSERT_TRUE(RunUntil([&] { return tank.GetAmount() == granted - 1; }));
  EXPECT_EQ(ServerTank(), granted - 1);
  EXPECT_EQ(FuelConsumptionState::GetInstance()->ConsumedAmount(), 1);
}

TEST_F(FuelOnServer, TheQueueOutlastsTheServerBeingDownAndEndsWithTheServersTank) {
  InitializeFuel();
  FuelState& tank = *FuelState::GetInstance();
  const int start = tank.GetAmount();
  ServerFuelConsumptionBehaviour& queue = Queue();
  int failures = 0;
  queue.OnFuelConsumptionFailed.Subscribe([&] { ++failures; });

  server->Kill();
  queue.SyncUnit({1, true});
  queue.SyncUnit({1, false});
  // The first unit fails three times, 3 s apart, and is given up; the second is sent next.
  ASSERT_TRUE(RunUntil([&] { return queue.Count() == 1; }));
  EXPECT_EQ(failures, 3);
  ASSERT_TRUE(RunUntil([&] { return failures == 4; }));
  EXPECT_EQ(queue.Head().attempts, 1);
  EXPECT_EQ(tank.GetAmount(), start);

  server->Restart();
  ASSERT_TRUE(RunUntil([&] { return queue.Count() == 0; }));
  EXPECT_EQ(failures, 4);
  EXPECT_EQ(tank.GetAmount(), start - 1);
  EXPECT_EQ(ServerTank(), tank.GetAmount());
}

TEST_F(FuelOnServer, ARefusalForLackOfFuelIsFinal) {
  InitializeFuel();
  FuelState& tank = *FuelState::GetInstance();
  // Another device emptied the tank; this one still believes in one unit.
  const int units = tank.GetAmount();
  for (int i = 0; i < units; ++i)
    ASSERT_EQ(Ask([](auto cb) { Api::GetInstance().Fuel(-1, 7, cb); }).code, 201);
  tank.SetAmount(1);
  ServerFuelConsumptionBehaviour& queue = Queue();
  int failures = 0;
  queue.OnFuelConsumptionFailed.Subscribe([&] { ++failures; });
  queue.SyncUnit({1, false});
  queue.SyncUnit({1, false});
  const std::uint64_t framesBefore = engine.time().frameCount;
  ASSERT_TRUE(RunUntil([&] { return queue.Count() == 0; }));
  EXPECT_EQ(failures, 2);
  // Neither refusal waited out a retry delay.
  EXPECT_LT(engine.time().frameCount - framesBefore, 100u);
  EXPECT_EQ(tank.GetAmount(), 1);
  EXPECT_EQ(ServerTank(), 0);
}

// The gate of the menu's race button: before the first lap racing is free; after it an
// empty tank opens the refuel popup, whose yes leads to the refuelling screen.
TEST(FuelGate, AnEmptyTankStopsTheRaceAndOffersToRefuel) {
  struct Case {
    bool firstLapDone;
    std::uint8_t tank;
    bool starts;
  };
  for (const Case& c : {Case{true, 0, false}, Case{true, 2, true}, Case{false, 0, true}}) {
    engine::Engine engine;
    FuelConsumptionState::CreateFromServer(2, 1);
    FuelState::CreateFromServer(true, 3, 2, c.tank, 10, 0, 0);
    engine.RegisterScene("Menu", [](engine::Scene&) {});
    engine.LoadScene("Menu");
    engine::Scene& scene = engine.ActiveScene();
    struct Opened : RefuelScreen {
      int times = 0;
      void OpenRefuel() override { ++times; }
    } refuel;
    engine::Canvas& canvas = Redirar::AddPopupCanvas(scene, "Popups");
    auto& popup = Redirar::BuildConfirmPopup(scene, canvas.gameObject(), "RefuelPopup", "Refuel", "Not now");
    auto& gate = scene.CreateObject("Gate").AddComponent<FuelGateBehaviour>(&popup, &refuel, [&] { return c.firstLapDone; });
    EXPECT_EQ(gate.PassToStart(), c.starts);
    EXPECT_EQ(popup.IsOpened(), !c.starts);
    if (c.starts) continue;
    EXPECT_EQ(popup.question->text, "Out of fuel!\nRacing costs 2 fuel and your tank holds 0.\nRefuel now?");
    popup.accept->Press();
    EXPECT_FALSE(popup.IsOpened());
    EXPECT_EQ(refuel.times, 1);
  }
}

}  // namespace
}  // namespace Kestrix::Fuel
