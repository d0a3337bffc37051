#pragma once
// The replay viewer as a scene of its own: the track built as a race would build it
// (without the player's car), the laps' cars, the viewer's camera and its controls.
// `redirar replay` opens it from the command line; the menus open it for a lap.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "replay/replay_viewer.h"

namespace Replay {

inline constexpr const char* kReplayScene = "replay";

struct ReplayRequest {
  std::shared_ptr<const Redirar::Track> track;
  std::vector<ReplayLap> laps;
  // Where Back (Escape, gamepad B) goes; empty: it ends the game (the command line's viewer).
  std::string backScene;
};

// Registers (or replaces) the scene that plays `request`; throws std::invalid_argument
// as ReplayViewer does for laps it cannot play.
void RegisterReplayScene(engine::Engine& engine, ReplayRequest request);

// A lap from a file: a ghost file, or a ghost record as the game stores it. Throws the
// format's error, or std::runtime_error for a file that cannot be read.
CarDataCollection ReadReplayGhost(const std::filesystem::path& file);

// The track a stored record belongs to ("track-03-gold" is track-03's), or empty.
std::string TrackOfRecord(const CarDataCollection& ghost);

}  // namespace Replay
