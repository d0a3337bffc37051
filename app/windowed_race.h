#pragma once
// A race on a shipped track in the game's window: the same track scene and race set-up
// as the headless race, with the player's car on the keyboard or gamepad (the "axis"
// controller, with the desktop's tilt in the input for the tilt scheme), the follow
// camera behind it, and the false-start rule reloading the scene.
//
// Two other drivers exist for runs nobody watches closely: the autopilot, and a script
// that presses the keys a player would (throttle once the lights are out, steering
// towards the centre line), which the smoke test uses so it exercises the real input path.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "race/race_records.h"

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
};

struct WindowedRaceResult {
  std::uint64_t frames = 0;
  bool screenshotSaved = false;
  bool raceStarted = false;  // the lights went out
  float distance = 0;        // metres the car moved from the grid
};

struct RegisteredRace {
  std::shared_ptr<const Redirar::Track> track;
  std::unique_ptr<RaceRecords> records;  // the scene reads them; keep them while it lives
};
// Registers the shipped tracks and makes the named one's scene a race with `driver` at
// the wheel and the follow camera behind the car; the scene is not loaded. A false
// start reloads it. Throws std::runtime_error for an unknown track.
RegisteredRace RegisterRaceScene(engine::Engine& engine, const std::string& track, WindowedDriver driver, float skill,
                                 std::uint32_t seed);
// The scripted driver's keys for this frame (WindowedDriver::Script).
void ScriptedDriving(engine::ScriptedInput& keys, engine::Engine& engine, const Redirar::Track& track);

// Throws std::runtime_error with a message for the player (unknown track, bad track file).
WindowedRaceResult RunWindowedRace(GameWindow& window, const WindowedRaceOptions& options);

}  // namespace app
