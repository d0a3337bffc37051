// A newcomer at the keyboard finishes a lap of every shipped track: the keyboard test
// driver (a person's reactions, key holds and sight) drives the game's own race scene
// with the arrow keys, which go in as the window's key events through the desktop
// input and reach the car through the keyboard scheme's controller. Each race runs
// headless at 60 frames a second of game time, as fast as the CPU allows.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fmt/format.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_input.h"
#include "car/axis_car_controller.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics/physics_world.h"
#include "engine/test_support.h"
#include "engine/vehicle/car_dynamics.h"
#include "keyboard_driver.h"
#include "rules/car_limits.h"
#include "server/domain/car_check.h"
#include "server/domain/lap_check.h"
#include "race/checkpoint_controller.h"
#include "scenes/race_scene.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"
#include "model/track_time.h"
#include "app/race_scenes.h"
#include "scenes/track_scene.h"

namespace Redirar::Testing {
namespace {

struct KeyboardLap {
  std::string track;
  bool finished = false;
  bool valid = false;    // finished, and no penalty zone entered
  float raceTime = 0;    // the race clock at the finish, penalty seconds included
  float penalties = 0;   // seconds the clock added for barrier contact
  int barrierHits = 0;   // separate contacts with a tyre barrier or a wall of track material
  int recoveries = 0;    // times the driver backed away from a wall
  float topSpeed = 0;    // m/s
  double shortestHold = 1e9;  // s, of any key the driver pressed and let go
  std::optional<std::string> refused;  // what the game server's lap check says of the lap
};

// Counts contacts with what costs time; scraping along without letting go is one.
class BarrierHits : public engine::Component {
 public:
  int hits = 0;

 protected:
  void OnCollisionEnter(const engine::Collision& c) override { Notice(c); }
  void OnCollisionStay(const engine::Collision& c) override { Notice(c); }

 private:
  void Notice(const engine::Collision& c) {
    if (c.materialName != "Track (Instance)" && c.materialName != "Pneu_barrier (Instance)") return;
    const long step = engine::PhysicsWorld::Of(scene())->StepCount();
    if (step > lastStep_ + 10) ++hits;  // apart by more than 0.2 s
    lastStep_ = step;
  }
  long lastStep_ = -100;
};

// The window's key events for the keys that went down or up.
void SendKeys(app::DesktopInput& desktop, const ArrowKeys& was, const ArrowKeys& now) {
  auto send = [&](bool before, bool after, SDL_Scancode key) {
    if (before == after) return;
    SDL_Event event{};
    event.type = after ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = after ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    desktop.HandleEvent(event);
  };
  send(was.up, now.up, SDL_SCANCODE_UP);
  send(was.down, now.down, SDL_SCANCODE_DOWN);
  send(was.left, now.left, SDL_SCANCODE_LEFT);
  send(was.right, now.right, SDL_SCANCODE_RIGHT);
}

KeyboardLap DriveLapWithKeys(const std::string& name, float timeLimit = 400) {
  engine::test_support::TempDir data;
  engine::SetDataDirectory(data.path());
  KeyboardLap lap;
  lap.track = name;
  engine::Engine engine;
  RaceScene race;
  BarrierHits* hits = nullptr;
  RaceScenesOptions scenes;
  scenes.track = name;
  scenes.seed = 7;
  scenes.shadows = false;
  scenes.controls = false;  // no on-screen buttons: the keyboard scheme's controller drives
  scenes.toMenu = [] {};
  scenes.customize = [&](engine::Scene&, RaceScene& made, const Track&) {
    race = made;
    made.car->AddComponent<Race::AxisCarController>();
    made.car->GetComponent<Kestrix::Car::CarDynamics>()->SetController("axis");
    hits = &made.car->AddComponent<BarrierHits>();
  };
  const auto tracks = RegisterRaceScenes(engine, scenes);
  if (tracks.size() != 1) throw std::runtime_error("no shipped track " + name);
  auto owned = std::make_unique<app::DesktopInput>();
  app::DesktopInput& desktop = *owned;
  engine::Input input(engine, std::move(owned));
  bool finished = false;
  LapResult result;
  const engine::EventToken finish = FinishLineController::onFinished.Subscribe([&](const LapResult& l) {
    finished = true;
    result = l;
  });
  engine.LoadScene(tracks.front()->SceneName());

  KeyboardDriver driver(tracks.front()->line);
  auto* dynamics = race.car->GetComponent<Kestrix::Car::CarDynamics>();
  ArrowKeys held;
  // When each key last went down, to measure how long it was held.
  double since[4] = {0, 0, 0, 0};
  const float dt = 1.0f / 60;
  for (int frame = 0; frame < static_cast<int>(timeLimit / dt) && !finished; ++frame) {
    const engine::Transform& car = race.car->transform();
    const ArrowKeys keys = driver.Drive(
        {engine.time().time, car.Position(), car.Forward(), dynamics->Speed(), race.start->IsRaceStarted()});
    SendKeys(desktop, held, keys);
    desktop.Advance();  // as the window does once a frame, before the frame
    const bool before[4] = {held.up, held.down, held.left, held.right}, after[4] = {keys.up, keys.down, keys.left, keys.right};
    for (int k = 0; k < 4; ++k) {
      if (!before[k] && after[k]) since[k] = engine.time().time;
      if (before[k] && !after[k]) lap.shortestHold = std::min(lap.shortestHold, engine.time().time - since[k]);
    }
    held = keys;
    engine.Frame(dt);
    lap.topSpeed = std::max(lap.topSpeed, dynamics->Speed());
  }
  FinishLineController::onFinished.Unsubscribe(finish);
  lap.finished = finished;
  lap.valid = finished && result.isValidTime;
  lap.raceTime = result.raceTime;
  lap.penalties = result.penalties;
  lap.barrierHits = hits ? hits->hits : 0;
  lap.recoveries = driver.Recoveries();
  // The lap as its ghost would be uploaded, through the server's checks against the track
  // and against the car.
  if (finished) {
    const CarDataCollection& ghost = race.collector->Collection();
    const auto limits = Rules::ReadCarLimits(Rules::CarLimitsFile(DefaultTracksFolder()));
    lap.refused = Server::Domain::CheckLap(*tracks.front(), ghost, TrackTime(ghost.GetRaceTime()).ToMilliseconds());
    if (!lap.refused) lap.refused = Server::Domain::CheckAgainstCar(limits, ghost);
  }
  engine::SetDataDirectory({});
  return lap;
}

TEST(KeyboardLap, TheKeyboardTestDriverFinishesAValidLapOfEveryShippedTrack) {
  std::vector<KeyboardLap> laps;
  for (const std::string& track : TrackNames(DefaultTracksFolder())) {
    laps.push_back(DriveLapWithKeys(track));
    const KeyboardLap& lap = laps.back();
    EXPECT_TRUE(lap.finished) << "track " << track;
    EXPECT_TRUE(lap.valid) << "track " << track;
    EXPECT_EQ(lap.refused, std::nullopt) << "track " << track << ": the server would refuse the lap";
    EXPECT_GE(lap.shortestHold, 0.1 - 1e-6) << "track " << track << ": a key let go too soon";
  }
  ASSERT_GE(laps.size(), 9u);
  std::string table = "| Track | Lap time | Barrier hits | Penalty | Backed away | Top speed |\n|---|---|---|---|---|---|\n";
  for (const KeyboardLap& lap : laps)
    table += fmt::format("| {} | {} | {} | {:.0f} s | {} | {:.0f} km/h |\n", lap.track,
                         lap.finished ? TrackTime(lap.raceTime).ToString() : std::string("did not finish"),
                         lap.barrierHits, lap.penalties, lap.recoveries, lap.topSpeed * 3.6f);
  std::cout << table << std::flush;
}

// The driver's own limits: it answers what it saw a quarter of a second before, and a
// key it pressed stays down a tenth of a second however soon it would let go.
TEST(KeyboardDriver, ReactsAQuarterOfASecondLateAndHoldsEachKeyATenth) {
  std::vector<Race::LinePoint> points;
  for (int i = 0; i <= 400; ++i)
    points.push_back({{0, 0, static_cast<float>(i)}, {0, 0, 1}, {1, 0, 0}, static_cast<float>(i), 0, 6});
  KeyboardDriver driver(Race::DrivingLine(points, false));
  const float dt = 1.0f / 60;
  // Lights out at 0.5 s; on the centre line at 20 m/s, then 3 m to the left from 2 s on.
  double pressedThrottle = -1, steeredRight = -1;
  for (int frame = 0; frame < 180; ++frame) {
    const double t = frame * dt;
    const float z = 20 + 20 * static_cast<float>(t);
    const float x = t >= 2 ? -3.0f : 0.0f;
    const ArrowKeys keys = driver.Drive({t, {x, 0, z}, {0, 0, 1}, 20, t >= 0.5});
    if (keys.up && pressedThrottle < 0) pressedThrottle = t;
    if (keys.right && steeredRight < 0) steeredRight = t;
    EXPECT_FALSE(keys.left) << t;
    if (steeredRight >= 0 && t < steeredRight + 0.1 - 1e-6) {
      EXPECT_TRUE(keys.right) << "let go at " << t;
    }
  }
  EXPECT_NEAR(pressedThrottle, 0.75, dt + 1e-6) << "the lights seen out a quarter of a second late";
  EXPECT_NEAR(steeredRight, 2.25, dt + 1e-6) << "back to the line, a quarter of a second late";
}

}  // namespace
}  // namespace Redirar::Testing
