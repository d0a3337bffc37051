#pragma once
// A race on a shipped track in the game's window: the game's race scenes (the same
// set-up as the headless race) with the player at the controls of the options' scheme
// (on the desktop the keys tilt and hold the on-screen buttons), the shadow cars, and
// the follow camera behind the car.
//
// Two other drivers exist for runs nobody watches closely: the autopilot, and a script
// that presses the keys a player would (throttle once the lights are out, tilting
// towards the centre line), which the smoke test uses so it exercises the real input path.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "scenes/race_scene.h"

namespace Redirar {
struct Track;
}

namespace app {

class GameWindow;

enum class WindowedDriver { Player, Autopilot, Script };

struct WindowedRaceOptions {
  std::string track;  // name ("01") or scene ("track-01")
  WindowedDriver driver = WindowedDriver::Player;
  float skill = 0.5f;  // the autopilot's
  std::optional<std::uint32_t> seed;
  std::uint64_t frames = 0;  // 0: until the window closes
  std::filesystem::path screenshot;
  float fixedDelta = 0;  // seconds per frame, whatever the clock says; 0: real time
  std::string graphics;  // "low" or "high": race at that preset instead of the stored options
  std::optional<int> camera;  // the camera view instead of the stored option (not stored)
  std::filesystem::path telemetry;  // where the car's state goes every frame (RaceTelemetry), when set
};

struct WindowedRaceResult {
  std::uint64_t frames = 0;
  bool screenshotSaved = false;
  bool raceStarted = false;  // the lights went out
  float distance = 0;        // metres the car moved from the grid
};

// The follow camera behind the car (and the car's smoothed pose) of a race in the window.
void AddRaceCamera(engine::Scene& scene, RaceScene& race);
class SoundMixer;
// The window's mixer, playing on the sound card from its first use.
SoundMixer& GameSound();

// Registers the game's race scenes with `driver` at the wheel and the follow camera
// behind the car, and returns the named track; no scene is loaded. With `telemetry` the
// car reports its state there every frame (RaceTelemetry). Throws std::runtime_error
// for an unknown track.
std::shared_ptr<const Redirar::Track> RegisterWindowedRaces(engine::Engine& engine, const std::string& track,
                                                            WindowedDriver driver, float skill,
                                                            std::optional<std::uint32_t> seed,
                                                            engine::Vector3* grid = nullptr,
                                                            const std::filesystem::path& telemetry = {});
// The scripted driver's keys for this frame (WindowedDriver::Script), given the tilt
// the desktop reported last (Race::DesktopTilt::Tilt).
void ScriptedDriving(engine::ScriptedInput& keys, engine::Engine& engine, const Redirar::Track& track, float tilt);

// Throws std::runtime_error with a message for the player (unknown track, bad track file).
WindowedRaceResult RunWindowedRace(GameWindow& window, const WindowedRaceOptions& options);

}  // namespace app
