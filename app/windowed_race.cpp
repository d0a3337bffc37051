#include "app/windowed_race.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/follow_camera.h"
#include "app/game_window.h"
#include "app/interpolated_pose.h"
#include "app/windowed_runner.h"
#include "car/autopilot.h"
#include "car/desktop_controls.h"
#include "race/race_scene.h"
#include "race/race_start_controller.h"
#include "scenes/race_scenes.h"

namespace app {
namespace {

class AutopilotStarter : public engine::Component {
 public:
  explicit AutopilotStarter(Race::Autopilot& autopilot) : autopilot_(autopilot) {}

 protected:
  void OnEnable() override { subscriptions_.Add(RaceStartController::onRaceStart, [this] { autopilot_.Go(); }); }
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  Race::Autopilot& autopilot_;
  engine::Subscriptions subscriptions_;
};

}  // namespace

// The keys a careful player would press: nothing until the lights go out, then the
// throttle, and a tilt towards a point a little way down the centre line.
void ScriptedDriving(engine::ScriptedInput& keys, engine::Engine& engine, const Redirar::Track& track) {
  keys.ReleaseAll();
  const auto* start = engine.FindComponent<RaceStartController>();
  engine::GameObject* car = engine.ActiveScene().Find("Redirar");
  if (!start || !car || !start->IsRaceStarted()) return;
  const engine::Transform& t = car->transform();
  const auto at = track.line.Project(t.Position());
  const engine::Vector3 aim = t.InverseTransformPoint(track.line.At(at.distance + 15).position);
  keys.PressKey(engine::Key::UpArrow);
  const float bearing = aim.x / std::max(aim.z, 1.0f);
  if (bearing > 0.05f) keys.PressKey(engine::Key::RightArrow);
  if (bearing < -0.05f) keys.PressKey(engine::Key::LeftArrow);
}

std::shared_ptr<const Redirar::Track> RegisterWindowedRaces(engine::Engine& engine, const std::string& name,
                                                            WindowedDriver driver, float skill,
                                                            std::optional<std::uint32_t> seed) {
  Redirar::RaceScenesOptions scenes;
  scenes.seed = seed;
  scenes.controls = driver != WindowedDriver::Autopilot;
  scenes.customize = [driver, skill](engine::Scene& scene, RaceScene& race, const Redirar::Track& track) {
    if (driver == WindowedDriver::Autopilot) {
      Race::AutopilotOptions driving;
      driving.skill = skill;
      driving.holdUntilGo = true;
      auto& autopilot = race.car->AddComponent<Race::Autopilot>(track.line, driving);
      race.car->AddComponent<AutopilotStarter>(autopilot);
    }
    race.car->AddComponent<InterpolatedPose>();
    auto& camera = scene.CreateObject("Main Camera").AddComponent<FollowCamera>();
    camera.target = race.car;
  };
  std::string known;
  for (auto& t : Redirar::RegisterRaceScenes(engine, std::move(scenes))) {
    if (t->Name() == name || t->SceneName() == name) return t;
    known += (known.empty() ? "" : ", ") + t->Name();
  }
  throw std::runtime_error("Unknown track \"" + name + "\" (shipped tracks: " + known + ")");
}

WindowedRaceResult RunWindowedRace(GameWindow& window, const WindowedRaceOptions& options) {
  engine::Engine engine;
  const auto track = RegisterWindowedRaces(engine, options.track, options.driver, options.skill, options.seed);
  const std::string sceneName = track->SceneName();
  bool raceStarted = false;
  engine.LoadScene(sceneName);
  const engine::Vector3 grid = engine.ActiveScene().Find("Redirar")->transform().Position();
  engine::EventToken startToken = RaceStartController::onRaceStart.Subscribe([&] { raceStarted = true; });

  WindowedOptions run;
  run.maxFrames = options.frames;
  run.screenshot = options.screenshot;
  if (options.driver == WindowedDriver::Script) {
    auto keys = std::make_unique<engine::ScriptedInput>();
    keys->beforePoll = [&engine, track](engine::ScriptedInput& k) { ScriptedDriving(k, engine, *track); };
    run.input = std::move(keys);
  }
  const Race::DesktopControlsSettings tilt = Race::DesktopControlsSettings::Load();
  run.wrapInput = [&engine, tilt](std::unique_ptr<engine::InputSource> inner) -> std::unique_ptr<engine::InputSource> {
    return std::make_unique<Race::DesktopTilt>(std::move(inner), engine.time(), tilt);
  };
  const WindowedResult ran = RunWindowed(engine, window, std::move(run));
  RaceStartController::onRaceStart.Unsubscribe(startToken);

  WindowedRaceResult result;
  result.frames = ran.frames;
  result.screenshotSaved = ran.screenshotSaved;
  result.raceStarted = raceStarted;
  if (engine::GameObject* car = engine.ActiveScene().Find("Redirar"))
    result.distance = engine::Vector3::Distance(car->transform().Position(), grid);
  return result;
}

}  // namespace app
