#pragma once
// The game as a player launches it: every track's race scene and the main menu, whose
// race button enters a track the way the menus do (after an advert, behind the track
// loader that brings the ghosts up to date). Who drives the races is chosen here: the
// player, or the autopilot for scripted runs.
#include <memory>
#include <vector>

#include <functional>

#include "engine/engine.h"
#include "menus/main_menu_scene.h"
#include "scenes/race_scene.h"
#include "track/track.h"

namespace app {

struct GameScenesOptions {
  bool autopilot = false;  // scripted runs; otherwise the player drives
  float skill = 0.7f;      // the autopilot's
  // What a window adds to each race scene (its camera); nothing headless.
  std::function<void(engine::Scene&, RaceScene&, const Redirar::Track&)> customize;
};

// Registers the race scenes and the main menu; loads nothing.
void RegisterGameScenes(engine::Engine& engine, const GameScenesOptions& options);
// The main menu over already registered race scenes of `tracks`.
void RegisterMainMenu(engine::Engine& engine, const std::vector<std::shared_ptr<const Redirar::Track>>& tracks);

// A track's centre line squeezed into the unit square, its aspect kept and centred.
std::vector<engine::Vector2> NormalisedOutline(const Redirar::Track& track);

}  // namespace app
