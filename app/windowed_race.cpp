#include "app/windowed_race.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "app/follow_camera.h"
#include "app/game_window.h"
#include "app/windowed_runner.h"
#include "car/autopilot.h"
#include "car/axis_car_controller.h"
#include "car/desktop_controls.h"
#include "engine/vehicle/car_dynamics.h"
#include "race/race_records.h"
#include "race/race_scene.h"
#include "race/race_start_controller.h"
#include "scenes/track_scene.h"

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

// The keys a careful player would press: nothing until the lights go out, then most of
// the throttle, steering at a point a little way down the centre line.
void ScriptedDriving(engine::ScriptedInput& keys, engine::Engine& engine, const Redirar::Track& track) {
  const auto* start = engine.FindComponent<RaceStartController>();
  engine::GameObject* car = engine.ActiveScene().Find("Redirar");
  if (!start || !car || !start->IsRaceStarted()) {
    keys.SetAxis("Throttle", 0);
    keys.SetAxis("Horizontal", 0);
    return;
  }
  const engine::Transform& t = car->transform();
  const auto at = track.line.Project(t.Position());
  const engine::Vector3 aim = t.InverseTransformPoint(track.line.At(at.distance + 12).position);
  keys.SetAxis("Throttle", 0.75f);
  keys.SetAxis("Horizontal", std::clamp(aim.x / std::max(aim.z, 1.0f) * 2.5f, -1.0f, 1.0f));
}

RegisteredRace RegisterRaceScene(engine::Engine& engine, const std::string& name, WindowedDriver driver, float skill,
                                 std::uint32_t seed) {
  std::shared_ptr<const Redirar::Track> track;
  std::string known;
  for (auto& t : Redirar::RegisterTrackScenes(engine, Redirar::DefaultTracksFolder())) {
    if (t->Name() == name || t->SceneName() == name) track = t;
    known += (known.empty() ? "" : ", ") + t->Name();
  }
  if (!track) throw std::runtime_error("Unknown track \"" + name + "\" (shipped tracks: " + known + ")");
  const std::string sceneName = track->SceneName();
  RegisteredRace registered{track, std::make_unique<InMemoryRaceRecords>(sceneName)};
  RaceRecords* records = registered.records.get();
  engine.RegisterScene(sceneName, std::vector<engine::SceneBuildStep>{
      [track](engine::Scene& scene) { Redirar::BuildTrackScene(scene, track); },
      [&engine, records, track, driver, skill, sceneName, seed](engine::Scene& scene) mutable {
        RaceSceneOptions raceOptions;
        raceOptions.seed = seed++;
        raceOptions.reload = [&engine, sceneName] { engine.LoadScene(sceneName); };
        const RaceScene race = AddRaceToTrackScene(scene, *records, raceOptions);
        if (driver == WindowedDriver::Autopilot) {
          Race::AutopilotOptions driving;
          driving.skill = skill;
          driving.holdUntilGo = true;
          auto& autopilot = race.car->AddComponent<Race::Autopilot>(track->line, driving);
          race.car->AddComponent<AutopilotStarter>(autopilot);
        } else {
          race.car->AddComponent<Race::AxisCarController>();
          race.car->GetComponent<Kestrix::Car::CarDynamics>()->SetController("axis");
        }
        auto& camera = scene.CreateObject("Main Camera").AddComponent<FollowCamera>();
        camera.target = race.car;
      }});
  return registered;
}

WindowedRaceResult RunWindowedRace(GameWindow& window, const WindowedRaceOptions& options) {
  RegisteredRace race;  // outlives the engine, whose scene reads its records to the end
  engine::Engine engine;
  const std::uint32_t seed = options.seed.value_or(
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  race = RegisterRaceScene(engine, options.track, options.driver, options.skill, seed);
  const auto track = race.track;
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
