/*
 * Funnels every change of the menu through TogglePauseMenu, which moves the screen, the time scale
 * and the sound together. Show and Hide first adjust the canvas scaler to the screen's width, then
 * toggle. The remaining methods are button actions that leave through the state machine, the scene
 * loader or the engine, and several take a different path in a room.
 */
#include "scenes/pause_menu_behaviour.h"

#include <spdlog/spdlog.h>

#include "engine/audio_source.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "scenes/race_state_machine_behaviour.h"
#include "race/room_race.h"
#include "startup/scene_loader.h"

namespace Race {

// Also puts the time scale back to 1, which OnDestroy does not do.
void PauseMenuBehaviour::OnStart() { TogglePauseMenu(false); }

// A race quit or restarted from the pause menu must not take the silence along.
void PauseMenuBehaviour::OnDestroy() { engine::AudioListener::SetPaused(false); }

void PauseMenuBehaviour::TogglePauseMenu(bool show) {
  // Said when it changes, so a log shows what the player's keys and clicks did.
  if (show != shown_) spdlog::info(show ? "Race paused" : "Race resumed");
  shown_ = show;
  if (menuScreen) menuScreen->SetActive(show);
  engine().time().timeScale = show ? 0.0f : 1.0f;
  engine::AudioListener::SetPaused(show);
}

void PauseMenuBehaviour::ShowPauseMenu() {
  if (canvas) {
    const float width = canvas->ScreenSize().x;
    // A width of 1920 gets the 800 by 600 reference and the scaler on, 1024 only the scaler on,
    // and 640 no change.
    if (width > 1280) canvas->scaler.referenceResolution = {800, 600};
    if (width >= 800) canvas->scaler.enabled = true;
  }
  TogglePauseMenu(true);
}

void PauseMenuBehaviour::HidePauseMenu() {
  if (canvas) {
    const float width = canvas->ScreenSize().x;
    // Undoes ShowPauseMenu by the same bands: 1920 returns to 1280 by 768 with the scaler left on,
    // 1024 has it switched off.
    if (width > 1280) canvas->scaler.referenceResolution = {1280, 768};
    else if (width >= 800) canvas->scaler.enabled = false;
  }
  TogglePauseMenu(false);
}

void PauseMenuBehaviour::Leaderboards() {
  if (machine) machine->Trigger(multiplayer ? "Lobby" : "GlobalLeaderboard");
}

void PauseMenuBehaviour::RestartRace() {
  auto& loader = Redirar::SceneLoader::GetInstance();
  if (multiplayer) loader.ReloadScene();
  else loader.ReloadSceneAfterAdvert();
}

void PauseMenuBehaviour::QuitRace() {
  // Must come before the flag is cleared, since the flag decides whether the room is told.
  if (multiplayer && Rooms().leftTrack) Rooms().leftTrack();
  multiplayer = false;
  Redirar::SceneLoader::GetInstance().LoadSceneAfterAdvert(Redirar::kMainMenuScene);
}

void PauseMenuBehaviour::QuitGame() { engine::Quit(); }

}  // namespace Race
