// The window's races without a window: who drives, and what the car does on the grid.
#include <gtest/gtest.h>

#include <memory>

#include "app/windowed_race.h"

#include <algorithm>
#include <cmath>

#include "app/lens_guard.h"
#include "app/race_overlays.h"
#include "render/render_math.h"
#include "render/scene_renderer.h"
#include "car/car_camera_controller.h"
#include "car/car_cameras.h"
#include "ghosts/shadow_car.h"
#include <map>
#include "app/game_scenes.h"
#include "render/gantry.h"
#include "engine/physics/physics_world.h"
#include "car/desktop_controls.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/test_support.h"
#include "race/race_start_controller.h"
#include "car/ui_car_controller.h"
#include "engine/preferences.h"
#include "engine/state_machine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/vehicle/car_controller.h"
#include "engine/vehicle/car_dynamics.h"
#include "ghosts/ghosts_popup.h"
#include "ghosts/shadows_visibility.h"
#include "ghosts/stop_ai.h"
#include "multiplayer/multiplayer_game_state.h"
#include "options/option_values.h"
#include "progress/game_settings.h"
#include "race/checkpoint_controller.h"
#include "saves/object_store.h"
#include "track/track.h"
#include "track/trackside_scenery.h"
#include "scenes/track_scene.h"
#include "progress/profile.h"

namespace app {
namespace {

// The tutorial steps live in the stored profile of the device's player.
void SaveTutorial(std::uint8_t steps) {
  // Builds a fresh profile and sets only its tutorial steps, so call this after SetDataDirectory
  // and before the race that should read them.
  Profile profile("");
  profile.tutorial->steps = steps;
  Kestrix::Saves::ObjectStore().save(profile);
}

Redirar::Tutorial SavedTutorial() {
  // With no stored profile, or one without a tutorial, this falls back to a default Tutorial, so
  // callers can query steps without checking for null.
  const auto profile = Kestrix::Saves::ObjectStore().load<Profile>("playerProfile");
  return profile && profile->tutorial ? *profile->tutorial : Redirar::Tutorial();
}

// No key touched, on any shipped grid, whoever drives: the car stays put through the
// lights and the race starts without a false start.
TEST(WindowedRaceGrid, NoCarCreepsOnAnyShippedGridWhoeverDrives) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  // A player who has seen the tutorials: nothing stops the lights.
  SaveTutorial(0x7f);
  // This engine only lists the shipped tracks; each race below gets an engine of its own, so no
  // scene carries over from one run to the next.
  engine::Engine probe;
  const auto tracks = Redirar::RegisterTrackScenes(probe, Redirar::DefaultTracksFolder());
  // An empty track list would let the loops below pass without testing a single grid.
  ASSERT_GE(tracks.size(), 9u);
  for (WindowedDriver driver : {WindowedDriver::Player, WindowedDriver::Script, WindowedDriver::Autopilot}) {
    for (const auto& shipped : tracks) {
      const char* who = driver == WindowedDriver::Player ? "player" : driver == WindowedDriver::Script ? "script" : "autopilot";
      engine::Engine engine;
      const auto track = RegisterWindowedRaces(engine, shipped->SceneName(), driver, 0.5f, 3);
      // Declared before the script's lambda because that captures it by reference. It is filled in
      // once the wrapper exists; until then the script reads a tilt of 0.
      Race::DesktopTilt* tilt = nullptr;
      auto keys = std::make_unique<engine::ScriptedInput>();
      if (driver == WindowedDriver::Script)
        keys->beforePoll = [&](engine::ScriptedInput& k) { ScriptedDriving(k, engine, *track, tilt ? tilt->Tilt() : 0); };
      auto wrapped = std::make_unique<Race::DesktopTilt>(std::move(keys), engine.time());
      tilt = wrapped.get();
      // The input takes ownership of the wrapper, so `tilt` stays usable only as long as `input`
      // lives.
      engine::Input input(engine, std::move(wrapped));
      bool falseStart = false;
      // Subscribed before the scene loads, so a false start in the very first frame is counted
      // too.
      engine::EventToken token = RaceStartController::onFalseStart.Subscribe([&] { falseStart = true; });
      engine.LoadScene(track->SceneName());
      const auto* start = engine.FindComponent<RaceStartController>();
      ASSERT_NE(start, nullptr);
      // At most 200 frames of 1/60 s, about 3.3 s of game time, and the loop stops at the start
      // itself. A race that never starts fails the check below instead of hanging the test.
      for (int i = 0; i < 200 && !start->IsRaceStarted(); ++i) engine.Frame(1.0f / 60);
      RaceStartController::onFalseStart.Unsubscribe(token);
      EXPECT_TRUE(start->IsRaceStarted()) << who << " on " << track->SceneName();
      EXPECT_FALSE(falseStart) << who << " on " << track->SceneName();
    }
  }
}

// Someone at the keys of a windowed race on track 01 (or the autopilot), with the keys in `keys`.
struct KeyboardRace {
  // Wires the input to the engine before any scene is loaded. The keys go in without the
  // DesktopTilt wrapper that RunWindowedRace adds.
  explicit KeyboardRace(WindowedDriver driver = WindowedDriver::Player) {
    auto source = std::make_unique<engine::ScriptedInput>();
    // The raw pointer is taken before the source moves into `input`, which owns it from then on;
    // the tests press keys through it.
    keys = source.get();
    input = std::make_unique<engine::Input>(engine, std::move(source));
    track = RegisterWindowedRaces(engine, "01", driver, 0.5f, 3);
    engine.LoadScene(track->SceneName());
  }
  // Each frame is 1/60 s, so 90 frames are 1.5 s and 300 frames are 5 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  // Asks only whether the scene finds the object; unlike ScriptedDriving, it does not check that
  // the object is active.
  bool Shown(const char* name) { return engine.ActiveScene().Find(name) != nullptr; }
  // Return pressed and let go, as a player answers a popup.
  void Confirm() {
    // Three frames down and three up, so calls in a row reach the game as separate presses and not
    // as one long hold.
    keys->PressKey(engine::Key::Return);
    Frames(3);
    keys->ReleaseKey(engine::Key::Return);
    Frames(3);
  }

  // `input` is built on `engine`, so it must stay declared after it: members are destroyed in
  // reverse order and the input has to go first.
  engine::Engine engine;
  engine::ScriptedInput* keys = nullptr;
  std::unique_ptr<engine::Input> input;
  std::shared_ptr<const Redirar::Track> track;
};

TEST(WindowedRaceTutorials, ANewPlayerMeetsBothAndTheFirstLapIsKeptAsDone) {
  engine::test_support::TempDir dir;
  // The temporary folder holds no profile yet, which is what makes this player new.
  engine::SetDataDirectory(dir.path());
  {
    // The scope ends the first race before the stored tutorial is read and the second race is
    // built.
    KeyboardRace race;
    race.Frames(90);
    ASSERT_TRUE(race.Shown("RaceTutorial"));
    EXPECT_EQ(race.engine.time().timeScale, 0.0f) << "the race waits for the player to read";
    // One Confirm for each page; the popup has to be gone after the third.
    for (int page = 0; page < 3; ++page) race.Confirm();
    EXPECT_FALSE(race.Shown("RaceTutorial"));
    EXPECT_EQ(race.engine.time().timeScale, 1.0f);
    // Throttle before the lights are out: the rule is explained, not punished.
    race.keys->PressKey(engine::Key::UpArrow);
    race.Frames(120);
    EXPECT_TRUE(race.Shown("FalseStartPopup"));
    EXPECT_EQ(race.engine.time().timeScale, 0.0f);
    // Let go before the popup is answered, so the throttle is no longer down when time runs again.
    race.keys->ReleaseKey(engine::Key::UpArrow);
    race.Confirm();
    EXPECT_FALSE(race.Shown("FalseStartPopup"));
  }
  const Redirar::Tutorial stored = SavedTutorial();
  EXPECT_TRUE(stored.FirstLap());
  EXPECT_FALSE(stored.FalseStart()) << "done only after a valid race that follows the explanation";
  KeyboardRace again;
  // Longer than the 90 frames after which the first race showed the tutorial, so its absence is
  // not just a matter of looking too early.
  again.Frames(120);
  EXPECT_FALSE(again.Shown("RaceTutorial"));
}

TEST(WindowedRaceTutorials, ARaceStartedFromTheMenuTeachesANewPlayerToo) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  engine::Engine engine;
  engine::Input input(engine, std::make_unique<engine::ScriptedInput>());
  // Registers the scenes through RegisterGameScenes instead of RegisterWindowedRaces, so the
  // tutorial has to come from the menu's own set-up.
  RegisterGameScenes(engine, {});
  engine.LoadScene("track-01");
  for (int i = 0; i < 90; ++i) engine.Frame(1.0f / 60);
  EXPECT_NE(engine.ActiveScene().Find("RaceTutorial"), nullptr);
}

// The room's window runs on in real time, so a new player's lessons wait for a solo race:
// no pages on the room's track, a false start restarts, and nothing is marked as seen.
TEST(WindowedRaceTutorials, ARoomsRaceTeachesNothingAndLeavesTheLessonsForASoloRace) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  auto source = std::make_unique<engine::ScriptedInput>();
  engine::ScriptedInput* keys = source.get();
  engine::Engine engine;
  engine::Input input(engine, std::move(source));
  RegisterGameScenes(engine, {});
  MultiplayerGameState::GetInstance().SetTrackLoaded(true);
  engine.LoadScene("track-01");
  engine.ActiveScene().CreateObject("FirstAttempt");  // gone once the race restarts
  bool popup = false, held = false;
  // Throttle through the lights: a false start, restarted, never explained.
  keys->PressKey(engine::Key::UpArrow);
  for (int i = 0; i < 400 && engine.ActiveScene().Find("FirstAttempt"); ++i) {
    engine.Frame(1.0f / 60);
    popup = popup || engine.ActiveScene().Find("FalseStartPopup") || engine.ActiveScene().Find("RaceTutorial");
    held = held || engine.time().timeScale == 0;
  }
  keys->ReleaseKey(engine::Key::UpArrow);
  EXPECT_FALSE(popup) << "no first-lap pages and no false-start explanation in a room";
  EXPECT_FALSE(held) << "nothing holds the room's race";
  EXPECT_EQ(engine.ActiveScene().Find("FirstAttempt"), nullptr) << "the room's race was not restarted";
  EXPECT_FALSE(SavedTutorial().FirstLap());

  MultiplayerGameState::GetInstance().SetTrackLoaded(false);
  engine.LoadScene("track-01");
  for (int i = 0; i < 90; ++i) engine.Frame(1.0f / 60);
  EXPECT_NE(engine.ActiveScene().Find("RaceTutorial"), nullptr) << "the next solo race teaches the first lap";
}

TEST(WindowedRaceTutorials, AReturningPlayerIsRestartedAfterAFalseStart) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  SaveTutorial(0x7f);
  KeyboardRace race;
  // A restart is recognised by a different controller in the scene. This pointer is only compared,
  // never followed, because its object may be gone by then.
  const auto* first = race.engine.FindComponent<RaceStartController>();
  race.keys->PressKey(engine::Key::UpArrow);
  bool popup = false;
  for (int i = 0; i < 300 && race.engine.FindComponent<RaceStartController>() == first; ++i) {
    race.Frames(1);
    // Remembered frame by frame, since a popup that showed briefly would be gone once the
    // restarted scene is up.
    popup = popup || race.Shown("FalseStartPopup") || race.Shown("RaceTutorial");
  }
  EXPECT_FALSE(popup);
  EXPECT_NE(race.engine.FindComponent<RaceStartController>(), first) << "the race was not restarted";
}


// A new desktop player's race, at the keys: the keyboard scheme with nothing over the
// road; a car steered into the barrier and left there is told how to get away, reverses
// off it with the brake key, and R starts the race again.
TEST(WindowedRaceKeys, AStuckCarIsToldHowToGetAwayAndTheRestartKeyRestarts) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  SaveTutorial(0x7f);
  KeyboardRace race;
  race.Frames(2);
  engine::Scene& scene = race.engine.ActiveScene();
  engine::GameObject* car = scene.Find("Redirar");
  auto* dynamics = car->GetComponent<Kestrix::Car::CarDynamics>();
  EXPECT_EQ(dynamics->ControllerMode(), "axis");
  EXPECT_TRUE(race.Shown("RaceInterface/KeyboardControls"));
  EXPECT_FALSE(race.Shown("RaceInterface/TiltControls") || race.Shown("RaceInterface/TouchControls"));
  const auto* start = race.engine.FindComponent<RaceStartController>();
  for (int i = 0; i < 600 && !start->IsRaceStarted(); ++i) race.Frames(1);
  ASSERT_TRUE(start->IsRaceStarted());

  // Turned towards the barrier, then straight at it: the steering's lock at speed is
  // small, so a car held on full right lock would only circle.
  race.keys->PressKey(engine::Key::UpArrow);
  race.keys->PressKey(engine::Key::RightArrow);
  int framesToHint = 0;
  while (!race.Shown("RaceInterface/StuckHint") && framesToHint < 60 * 40) {
    if (framesToHint == 90) race.keys->ReleaseKey(engine::Key::RightArrow);
    race.Frames(1);
    ++framesToHint;
  }
  ASSERT_TRUE(race.Shown("RaceInterface/StuckHint")) << "no hint; the car is at " << dynamics->Speed() << " m/s";
  EXPECT_LT(std::abs(dynamics->Speed()), 1.0f) << "the wheels may spin; the car stands";
  EXPECT_GT(framesToHint, 3 * 60) << "at least the three seconds against the barrier";
  EXPECT_EQ(scene.Find("RaceInterface/StuckHint/Text")->GetComponent<engine::Text>()->text,
            "Stuck? Hold ↓ to back away, or press R to restart");

  race.keys->ReleaseAll();
  race.keys->PressKey(engine::Key::DownArrow);
  for (int i = 0; i < 60 * 5 && race.Shown("RaceInterface/StuckHint"); ++i) race.Frames(1);
  EXPECT_FALSE(race.Shown("RaceInterface/StuckHint")) << "backing away keeps the hint up";
  race.keys->ReleaseAll();

  race.keys->TapKey(engine::Key::R);
  for (int i = 0; i < 120 && race.engine.FindComponent<RaceStartController>() == start; ++i) race.Frames(1);
  EXPECT_NE(race.engine.FindComponent<RaceStartController>(), start) << "R did not restart the race";
}

// The schemes a player chose keep their own first-lap pages and card: the phone's pages
// for tilt and touch, the keyboard's keys for the desktop's scheme.
TEST(WindowedRaceKeys, TheTutorialAndTheCardFollowTheChosenScheme) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  struct Case {
    ControlsScheme scheme;
    const char* firstPage;
    const char* cardHeading;
  };
  for (const Case& c : {Case{ControlsScheme::Tilt, "Tilt or steer to follow the road.", "On screen"},
                        Case{ControlsScheme::Touch, "Tilt or steer to follow the road.", "On screen"},
                        Case{ControlsScheme::Keyboard, "Drive with the keyboard: ↑ accelerates", "Keyboard"}}) {
    SCOPED_TRACE(static_cast<int>(c.scheme));
    SaveTutorial(0x00);  // a new player each time
    GameOptions options = GameOptions::Defaults();
    options.controlsScheme = c.scheme;
    Kestrix::Saves::ObjectStore().save(options);
    KeyboardRace race;
    race.Frames(90);
    engine::Scene& scene = race.engine.ActiveScene();
    auto text = [&](const std::string& path) {
      engine::GameObject* o = scene.Find(path);
      return o ? o->GetComponent<engine::Text>()->text : "(no " + path + ")";
    };
    EXPECT_EQ(text("RaceTutorial/Pages/Page0/Body").rfind(c.firstPage, 0), 0u) << text("RaceTutorial/Pages/Page0/Body");
    for (int page = 0; page < 3; ++page) race.Confirm();
    race.keys->TapKey(engine::Key::Escape);
    race.Frames(3);
    EXPECT_EQ(text("PauseMenu/PauseMenuScreen/ControlsCard/Headings/First"), c.cardHeading);
  }
}

TEST(WindowedRaceScene, OldSensitivityIsConvertedOnceAndAppliedOptionsReachTheSteering) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  SaveTutorial(0x7f);
  engine::Preferences::Local().DeleteAll();  // a device that never ran a conversion
  GameOptions old = GameOptions::Defaults();
  old.sensitivity = 0.5f;  // as the oldest version stored it
  old.controlsScheme = ControlsScheme::Tilt;  // whose steering the value scales
  Kestrix::Saves::ObjectStore().save(old);
  auto steering = [](KeyboardRace& race) {
    return race.engine.ActiveScene().Find("Redirar")->GetComponent<Race::UICarController>()->SteerSensitivity;
  };
  {
    KeyboardRace race;
    race.Frames(2);
    // Through both older ranges in turn: 0.5 → multiplier 1.5 → 0.25 → multiplier 1.875.
    EXPECT_FLOAT_EQ(GameSettings::GetInstance().Options().sensitivity, 0.4375f);
    EXPECT_FLOAT_EQ(steering(race), 1.875f);
    // The pause menu's options saved mid-race: the car steers by them at once.
    GameSettings::GetInstance().Options().sensitivity = 1.0f;
    GameSettings::GetInstance().Options().OnOptionsApply().Invoke();
    EXPECT_FLOAT_EQ(steering(race), 3.0f);
  }
  KeyboardRace again;  // converted once: the stored value stands
  again.Frames(2);
  EXPECT_FLOAT_EQ(GameSettings::GetInstance().Options().sensitivity, 0.4375f);
}

TEST(WindowedRaceScene, EverySceneKnowsItsTrackHidesCloseShadowsOffersTheGhostChoiceAndBrakesAtTheFinish) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  KeyboardRace race(WindowedDriver::Autopilot);
  race.Frames(1);
  engine::Scene& scene = race.engine.ActiveScene();
  EXPECT_EQ(race.engine.FindComponent<engine::StateMachine>()->GetInteger("TrackID"), 1);
  engine::GameObject* car = scene.Find("Redirar");
  auto* visibility = car->GetComponent<ShadowsVisibilityBehaviour>();
  ASSERT_NE(visibility, nullptr);
  EXPECT_EQ(visibility->camera, scene.Find("Main Camera"));

  race.keys->TapKey(engine::Key::Escape);
  race.Frames(2);
  scene.Find("PauseMenu/PauseMenuScreen/Ghosts")->GetComponent<engine::Button>()->Press();
  race.Frames(1);
  auto* popup = race.engine.FindComponent<GhostsPopupBehaviour>();
  ASSERT_NE(popup, nullptr) << "the ghost choice did not open";
  popup->Close();
  race.keys->TapKey(engine::Key::Escape);
  race.Frames(2);

  bool finished = false;
  engine::EventToken token = FinishLineController::onFinished.Subscribe([&](const LapResult&) { finished = true; });
  for (int i = 0; i < 20000 && !finished; ++i) race.Frames(1);
  FinishLineController::onFinished.Unsubscribe(token);
  ASSERT_TRUE(finished);
  auto* dynamics = car->GetComponent<Kestrix::Car::CarDynamics>();
  EXPECT_GT(dynamics->Speed(), 10.0f);
  race.Frames(300);
  EXPECT_EQ(car->GetComponent<Kestrix::Car::AICarController>()->Driver(), car->GetComponent<StopAI>());
  EXPECT_LT(std::abs(dynamics->Speed()), 0.5f) << "the brakes did not take over at the finish";
}

// A new player has no best lap to compare with: the results' lap analysis draws the
// lap against the ghost of the next trophy, read from the shipped ghosts when asked for.
TEST(WindowedRaceScene, TheLapAnalysisOfANewPlayerComparesWithTheNextTrophysGhost) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  KeyboardRace race(WindowedDriver::Autopilot);
  bool finished = false;
  engine::EventToken token = FinishLineController::onFinished.Subscribe([&](const LapResult&) { finished = true; });
  for (int i = 0; i < 20000 && !finished; ++i) race.Frames(1);
  FinishLineController::onFinished.Unsubscribe(token);
  ASSERT_TRUE(finished);
  engine::GameObject* analysis = nullptr;
  for (int i = 0; i < 3000 && !analysis; ++i) {
    race.Frames(1);
    for (engine::Button* button : race.engine.ActiveScene().FindComponents<engine::Button>())
      if (button->gameObject().Name() == "Continue") button->Press();
    analysis = race.engine.ActiveScene().Find("Analysis");
  }
  ASSERT_NE(analysis, nullptr) << "the results never offered the lap analysis";
  analysis->GetComponent<engine::Button>()->Press();
  race.Frames(1);
  engine::GameObject* key = race.engine.ActiveScene().Find("ReferenceKeyLabel");
  ASSERT_NE(key, nullptr) << "the lap analysis did not open";
  EXPECT_EQ(key->GetComponent<engine::Text>()->text, "Bronze trophy");
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// How far `p` is from the box's surface; 0 inside.
float DistanceToBox(engine::Vector3 p, const engine::OrientedBox& box) {
  // Turned into the box's own axes, where the box is centred on the origin and each axis can be
  // measured separately.
  const engine::Vector3 local = box.rotation.Inverse() * (p - box.center);
  const engine::Vector3 h = box.halfExtents;
  // How far the point sticks out on each axis, never below 0. With half extents of 1, a local
  // point (4, 5, 0) gives (3, 4, 0) and a distance of 5.
  const engine::Vector3 out{std::max(0.0f, std::abs(local.x) - h.x), std::max(0.0f, std::abs(local.y) - h.y),
                            std::max(0.0f, std::abs(local.z) - h.z)};
  return out.Magnitude();
}

// The solid scenery of a track scene as the renderer draws it: the gates and lamp
// housings, and the trees, stands, boards and masts beside the road (at the default
// details option, high, all of them), kept by the x of their centres to find the few near a point.
class DrawnScenery {
 public:
  DrawnScenery(const engine::Scene& scene, const Redirar::Track& track) : gantries_(render::SceneryBoxes(scene)) {
    for (const Redirar::TracksideBox& part : Redirar::TracksideScenery(track)) {
      trackside_.push_back(part.box);
      widest_ = std::max(widest_, part.box.halfExtents.Magnitude());
    }
    std::sort(trackside_.begin(), trackside_.end(),
              [](const engine::OrientedBox& a, const engine::OrientedBox& b) { return a.center.x < b.center.x; });
  }
  bool HasTrackside() const { return !trackside_.empty(); }
  // How far the nearest box is from `p`; 0 inside one.
  float Nearest(engine::Vector3 p) const {
    float nearest = 1e9f;
    for (const auto& box : gantries_) nearest = std::min(nearest, DistanceToBox(p, box));
    auto from = std::lower_bound(trackside_.begin(), trackside_.end(), p.x - widest_ - 5,
                                 [](const engine::OrientedBox& b, float x) { return b.center.x < x; });
    for (auto it = from; it != trackside_.end() && it->center.x <= p.x + widest_ + 5; ++it)
      nearest = std::min(nearest, DistanceToBox(p, *it));
    return nearest;
  }

 private:
  std::vector<engine::OrientedBox> gantries_, trackside_;
  float widest_ = 0;
};

// A lap of every shipped track, the view stepping through every camera mode every two
// seconds, and the player's mouse sweeping the orbit view round the car, up and down and
// out: no gantry, lamp, tree, stand, promotion board, floodlight mast, barrier, bank of
// ground or other car ever stands on the lens or between it and the car, and no shadow
// car is drawn round the lens.
TEST(WindowedRaceCamera, NothingOnEveryShippedTrackComesBetweenTheCarAndTheLensInAnyView) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  engine::Engine probe;
  for (const auto& shipped : Redirar::RegisterTrackScenes(probe, Redirar::DefaultTracksFolder())) {
    engine::Engine engine;
    auto mouse = std::make_unique<engine::ScriptedInput>();
    int frame = 0;
    mouse->beforePoll = [&frame](engine::ScriptedInput& m) {
      m.SetAxis("Mouse X", 0.3f);                                // 3 degrees a frame round the car
      m.SetAxis("Mouse Y", (frame / 40) % 2 ? 0.08f : -0.08f);  // and down and up again
      m.SetAxis("Mouse ScrollWheel", -0.5f);                     // drawing back to the farthest
    };
    engine::Input input(engine, std::move(mouse));
    const auto track = RegisterWindowedRaces(engine, shipped->SceneName(), WindowedDriver::Autopilot, 0.5f, 2);
    bool finished = false;
    engine::EventToken token =
        FinishLineController::onFinished.Subscribe([&](const LapResult&) { finished = true; });
    engine.LoadScene(track->SceneName());
    engine::Scene& scene = engine.ActiveScene();
    ASSERT_GE(GameSettings::GetInstance().Options().details, LevelOfDetails::High);
    const DrawnScenery scenery(scene, *track);
    ASSERT_TRUE(scenery.HasTrackside()) << track->SceneName();
    const auto* camera = engine.FindComponent<Race::CarCameras>();
    auto* controller = engine.FindComponent<Race::CarCameraController>();
    ASSERT_TRUE(camera && controller);
    std::map<Race::Cameras, float> nearest;
    std::map<Race::Cameras, int> blocked, insideShadow;
    for (int i = 0; i < 15000 && !finished; ++i) {
      if (i % 100 == 0) controller->SelectCamera(i / 100);
      frame = i;
      engine.Frame(0.02f);
      const Race::Cameras mode = camera->mycamera;
      const engine::Vector3 lens = camera->transform().Position();
      float& near = nearest.try_emplace(mode, 1e9f).first->second;
      near = std::min(near, scenery.Nearest(lens));
      for (const ShadowCar* s : scene.FindComponents<ShadowCar>())
        if (s->Rendered() && s->fade > 0 && DistanceToBox(lens, CarBox(s->gameObject())) == 0) ++insideShadow[mode];
      // The fixed views ride on the car's body, which the physics keeps out of things.
      if (mode == Race::Cameras::FixedTo) continue;
      const engine::Vector3 pivot = camera->target->transform().Position() + engine::Vector3{0, 1, 0};
      if (engine::PhysicsWorld::Of(scene)->RayCastStatic(pivot, lens).collider) ++blocked[mode];
    }
    FinishLineController::onFinished.Unsubscribe(token);
    EXPECT_TRUE(finished) << track->SceneName();
    EXPECT_EQ(nearest.size(), 4u) << "every mode had its turn";
    for (const auto& [mode, near] : nearest) {
      const int m = static_cast<int>(mode);
      // Closer, a banner or a crown passing over the lens fills the top of the picture and
      // the HUD with it (a metre, but for rounding: the guard stops the lens a metre off).
      EXPECT_GE(near, 0.999f) << track->SceneName() << " mode " << m << ": scenery came this close to the lens";
      EXPECT_EQ(blocked[mode], 0) << track->SceneName() << " mode " << m << ": frames with a surface in the way";
      EXPECT_EQ(insideShadow[mode], 0) << track->SceneName() << " mode " << m << ": frames inside a shown shadow car";
    }
  }
}

// The grandstands of a track as the renderer draws them: the boxes of each (tiers and
// roof) and how far along the line it stands.
struct Grandstand {
  float distance = 0;
  std::vector<engine::OrientedBox> boxes;
  bool Holds(engine::Vector3 p) const {
    return std::any_of(boxes.begin(), boxes.end(), [&](const engine::OrientedBox& b) { return DistanceToBox(p, b) < 1.5f; });
  }
};
std::vector<Grandstand> Grandstands(const Redirar::Track& track) {
  std::vector<Grandstand> stands;
  for (const Redirar::TracksideBox& part : Redirar::TracksideScenery(track)) {
    if (part.kind != Redirar::TracksideBox::Kind::Stand && part.kind != Redirar::TracksideBox::Kind::Roof) continue;
    if (stands.empty() || engine::Vector3::Distance(stands.back().boxes.front().center, part.box.center) > 30)
      stands.push_back({track.line.Project(part.box.center).distance, {}});
    stands.back().boxes.push_back(part.box);
  }
  return stands;
}

// Driving on track 01 at racing speed past its second and third grandstands, in the
// chase view, over the pilot's helmet and in the cockpit, with the flashes going off by
// themselves (at random): on the way to each stand the player sees flashes go off in it,
// not only specks across the fields. Seen as the window sees them: in the picture, not
// behind a wall or a car.
// Each stand is in sight for two or three of the flashes' turns of a second and a half;
// a turn sets off eight, most of them in the stand ahead.
TEST(WindowedRaceCamera, APlayerDrivingPastAGrandstandSeesFlashesGoOffInIt) {
  engine::test_support::TempDir dir;
  engine::SetDataDirectory(dir.path());
  for (const std::int32_t view : {CameraPosition::behindVehicle, CameraPosition::behindPilot, CameraPosition::firstPerson}) {
    engine::Engine engine;
    const auto track = RegisterWindowedRaces(engine, "01", WindowedDriver::Autopilot, 0.5f, 2);
    GameSettings::GetInstance().Gameplay(GameplayOptions(view, GhostSetting::initial));
    engine.LoadScene(track->SceneName());
    const std::vector<Grandstand> stands = Grandstands(*track);
    ASSERT_GE(stands.size(), 3u);
    const engine::GameObject* car = engine.ActiveScene().Find("Redirar");
    const auto* camera = engine.FindComponent<Race::CarCameras>();
    ASSERT_TRUE(car && camera);
    const engine::Vector2 screen{1280, 720};
    std::map<std::size_t, int> framesWithFlashes;  // by stand
    float at = 0;
    for (int i = 0; i < 6000 && at < stands[2].distance; ++i) {
      engine.Frame(1.0f / 60);
      at = track->line.Project(car->transform().Position(), at).distance;
      const engine::Transform& lens = camera->transform();
      const render::Matrix4 viewProjection =
          render::Perspective(camera->fieldOfView, screen.x / screen.y, 0.3f, 3000.0f) *
          render::ViewMatrix(lens.Position(), lens.Rotation());
      const auto seen = FlashesInSight(engine, viewProjection, screen);
      for (std::size_t s : {1u, 2u})
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const FlashInSight& f) { return stands[s].Holds(f.flash->transform().Position()); }))
          ++framesWithFlashes[s];
    }
    ASSERT_GE(at, stands[2].distance) << "the car did not get past the third stand";
    for (std::size_t s : {1u, 2u})  // at least one whole turn of half a second lit
      EXPECT_GE(framesWithFlashes[s], 30) << "view " << view << ", the stand at " << stands[s].distance << " m";
  }
}

}  // namespace
}  // namespace app
