#pragma once
// Builds the "mainMenu" scene: the catalogue, the player as the menus see them, the menu
// canvas with its header, content screens and footer, the menu state machine over
// content/state_machines/main_menu.json, and the popups. What lies outside the menus
// comes in through the options: how a race is started, the player's facts, the track
// outlines.
#include <functional>
#include <string>

#include "engine/engine.h"
#include "menus/achievements_screen.h"
#include "menus/menu_player.h"
#include "menus/track_detail_behaviour.h"
#include "startup/scene_loader.h"

namespace Redirar {

inline constexpr const char* kMainMenuSceneName = kMainMenuScene;

struct MainMenuOptions {
  TrackDetailBehaviour::StartRace startRace;
  std::function<void(const TrackData&)> startRoomRace;  // a room's track, without the player's ghosts
  std::function<MenuPlayerFacts()> facts;  // unset: the player behaviour's (profile and player state)
  TrackOutlines outlines;
  std::string storePage;
  AchievementsScreenBehaviour::Source achievements;  // unset: no games service, so none  // where the rating prompt sends a player who says yes
};

void BuildMainMenuScene(engine::Scene& scene, const MainMenuOptions& options);
void RegisterMainMenuScene(engine::Engine& engine, MainMenuOptions options);

}  // namespace Redirar
