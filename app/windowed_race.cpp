#include "app/windowed_race.h"
#include "app/sign_in.h"

#include "app/audio_device.h"
#include "app/race_sounds.h"
#include "app/sound_mixer.h"
#include "app/crowd_sound.h"
#include "app/sound_library.h"
#include "options/engine_options.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/race_camera_rig.h"
#include "app/race_telemetry.h"
#include "menus/achievement_toast.h"
#include "menus/menu_sounds.h"
#include "app/game_window.h"
#include "render/interpolated_pose.h"
#include "app/game_scenes.h"
#include "app/track_loading.h"
#include "app/windowed_runner.h"
#include "car/autopilot.h"
#include "car/desktop_controls.h"
#include "engine/vehicle/car_dynamics.h"
#include "ghosts/shadows_visibility.h"
#include "progress/game_settings.h"
#include "saves/player_preferences.h"
#include "scenes/race_scene.h"
#include "race/race_start_controller.h"
#include "app/race_scenes.h"

namespace app {

// The keys a careful player would press: nothing until the lights go out, then the
// throttle, the brake when a bend ahead is too tight for the speed, and a tilt towards
// a point a little way down the centre line.
void ScriptedDriving(engine::ScriptedInput& keys, engine::Engine& engine, const Redirar::Track& track, float tilt) {
  keys.ReleaseAll();
  // A popup over the race (the first-lap tutorial, the false-start explanation) waits
  // for its button: Return, pressed and let go again, page by page.
  for (const char* popup : {"RaceTutorial", "FalseStartPopup"}) {
    engine::GameObject* shown = engine.ActiveScene().Find(popup);
    if (shown && shown->ActiveInHierarchy()) {
      if (engine.time().frameCount / 4 % 2 == 0) keys.PressKey(engine::Key::Return);
      return;
    }
  }
  const auto* start = engine.FindComponent<RaceStartController>();
  engine::GameObject* car = engine.ActiveScene().Find("Redirar");
  if (!start || !car || !start->IsRaceStarted()) return;
  const engine::Transform& t = car->transform();
  const auto at = track.line.Project(t.Position());
  const engine::Vector3 aim = t.InverseTransformPoint(track.line.At(at.distance + 15).position);
  const auto* dynamics = car->GetComponent<Kestrix::Car::CarDynamics>();
  const float speed = dynamics ? dynamics->Speed() : 0;
  // The tightest bend within braking reach, taken at about 0.8 g.
  float curvature = 0;
  for (float ahead = 0; ahead <= 40 + speed * 2.5f; ahead += 5)
    curvature = std::max(curvature, std::abs(track.line.At(at.distance + ahead).curvature));
  const float bendSpeed = curvature > 0 ? std::sqrt(8.0f / curvature) : 1e9f;
  keys.PressKey(speed > bendSpeed + 1 ? engine::Key::DownArrow : engine::Key::UpArrow);
  // Steering by tilting: the arrows lean the device and it eases back when they are let
  // go, so lean only until the tilt that gives the wanted lock (lock = tilt x 2 at the
  // default sensitivity) and let go beyond it.
  const float wanted = std::clamp(aim.x / std::max(aim.z, 1.0f) * 2.5f, -1.0f, 1.0f) / 2;
  if (tilt < wanted - 0.03f) keys.PressKey(engine::Key::RightArrow);
  if (tilt > wanted + 0.03f) keys.PressKey(engine::Key::LeftArrow);
}

// Options stored by older versions are converted once per device before a player
// drives. A race asked for on the command line skips the start-up sequence that does
// this, so it converts them itself (the preference keys make a second run a no-op). A
// player without stored options is new: there is nothing to convert.
static void MigrateOldOptions() {
  GameSettings& settings = GameSettings::GetInstance();
  std::error_code error;
  const bool newPlayer = !std::filesystem::exists(settings.getFilePath(GameOptions::Defaults().GetObjectId()), error);
  Kestrix::Saves::PlayerPreferences preferences;
  settings.MigrateSensitivityOptions(preferences, newPlayer);
}

void AddRaceCamera(engine::Scene& scene, RaceScene& race) {
  race.car->AddComponent<render::InterpolatedPose>();
  AddRaceCameraRig(scene, race);
  if (auto* visibility = race.car->GetComponent<ShadowsVisibilityBehaviour>()) visibility->camera = scene.Find("Main Camera");
  race.car->AddComponent<RaceSounds>(GameSound());
  AddCrowdSound(scene, *race.car);
  Redirar::AddMenuSounds(scene);  // the pause menu and the results click as the menus do
  Redirar::BuildAchievementToast(scene);
}

SoundMixer& GameSound() {
  // Opened with the first window; the device goes before the mixer it reads.
  static SoundMixer mixer;
  static AudioDevice device(mixer);
  static const bool wired = [] {
    mixer.SetClips(LoadSound);
    mixer.SetVolume(EngineOptions::Current().masterVolume);
    // The slider is heard as it moves, in the menus as in a paused race.
    EngineOptions::Changed().Subscribe([] { mixer.SetVolume(EngineOptions::Current().masterVolume); });
    engine::AudioOutput::SetCurrent(&mixer);
    return true;
  }();
  (void)wired;
  return mixer;
}

std::shared_ptr<const Redirar::Track> RegisterWindowedRaces(engine::Engine& engine, const std::string& name,
                                                            WindowedDriver driver, float skill,
                                                            std::optional<std::uint32_t> seed, engine::Vector3* grid,
                                                            const std::filesystem::path& telemetry) {
  Redirar::RaceScenesOptions scenes;
  UseDesktopServices(scenes);
  scenes.seed = seed;
  scenes.controls = driver != WindowedDriver::Autopilot;
  // Someone at the keys meets the tutorials a new player meets; the autopilot reads none.
  scenes.storedTutorial = driver != WindowedDriver::Autopilot;
  if (driver == WindowedDriver::Autopilot)
    scenes.autopilot = [skill](const Redirar::Track&) {
      Race::AutopilotOptions driving;
      driving.skill = skill;
      return driving;
    };
  scenes.customize = [grid, telemetry](engine::Scene& scene, RaceScene& race, const Redirar::Track&) {
    if (grid) *grid = race.car->transform().Position();
    AddRaceCamera(scene, race);
    if (!telemetry.empty()) race.car->AddComponent<RaceTelemetry>(telemetry);
  };
  if (driver != WindowedDriver::Autopilot) MigrateOldOptions();
  const auto tracks = Redirar::RegisterRaceScenes(engine, std::move(scenes));
  RegisterMainMenu(engine, tracks);
  std::string known;
  for (auto& t : tracks) {
    if (t->Name() == name || t->SceneName() == name) return t;
    known += (known.empty() ? "" : ", ") + t->Name();
  }
  throw std::runtime_error("Unknown track \"" + name + "\" (shipped tracks: " + known + ")");
}

WindowedRaceResult RunWindowedRace(GameWindow& window, const WindowedRaceOptions& options) {
  engine::Engine engine;
  engine::Vector3 grid;
  const auto track =
      RegisterWindowedRaces(engine, options.track, options.driver, options.skill, options.seed, &grid, options.telemetry);
  bool raceStarted = false;
  ConfigureServer();
  if (!options.graphics.empty()) {
    GameOptions preset = options.graphics == "high" ? GameOptions::HighSettings() : GameOptions::LowSettings();
    GameSettings::GetInstance().Options(preset);
  }
  if (options.camera) {
    GameplayOptions gameplay = GameSettings::GetInstance().Gameplay().Clone();
    gameplay.camera = *options.camera;
    GameSettings::GetInstance().Gameplay(gameplay);
  }
  LoadTrackWithGhosts(engine, track->SceneName());
  engine::EventToken startToken = RaceStartController::onRaceStart.Subscribe([&] {
    raceStarted = true;
    spdlog::info("Lights out");
  });

  WindowedOptions run;
  run.maxFrames = options.frames;
  run.screenshot = options.screenshot;
  run.fixedFrameDelta = options.fixedDelta;
  Race::DesktopTilt* tilt = nullptr;
  if (options.driver == WindowedDriver::Script) {
    auto keys = std::make_unique<engine::ScriptedInput>();
    keys->beforePoll = [&engine, track, &tilt](engine::ScriptedInput& k) {
      ScriptedDriving(k, engine, *track, tilt ? tilt->Tilt() : 0);
    };
    run.input = std::move(keys);
  }
  const Race::DesktopControlsSettings keys = Race::DesktopControlsSettings::Load();
  run.wrapInput = [&engine, &tilt, keys](std::unique_ptr<engine::InputSource> inner) -> std::unique_ptr<engine::InputSource> {
    auto wrapped = std::make_unique<Race::DesktopTilt>(std::move(inner), engine.time(), keys);
    tilt = wrapped.get();
    return wrapped;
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
