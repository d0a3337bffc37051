/*
 * Carries out the debug panel's commands, called directly or by name through OnMessage, working on
 * its own copy of the gameplay options that is handed back to the settings when the camera
 * changes.
 */
#include "car/debug_controls.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "engine/engine.h"
#include "engine/scene.h"
#include "progress/game_settings.h"

namespace Race {

void controls::OnStart() {
  if (!settings) return;
  gameplay_ = settings->Gameplay().Clone();
  gameplay_->ApplyOptions();
}

void controls::RestartLevel() { engine().LoadScene(scene().Name()); }

void controls::ChangeToScene(const std::string& sceneToChangeTo) {
  try {
    engine().LoadScene(sceneToChangeTo);
  } catch (const std::invalid_argument& e) {
    spdlog::error("Cannot change to scene \"{}\": {}", sceneToChangeTo, e.what());
  }
}

void controls::ChangeCamera() {
  if (!settings) return;
  // Covers a camera change that arrives before OnStart has made the copy.
  if (!gameplay_) gameplay_ = settings->Gameplay().Clone();
  gameplay_->UpdateCamera(gameplay_->camera + 1);
  // Made current before saving, so a failed save is logged but the new camera stays in use.
  settings->Gameplay(*gameplay_);
  try {
    settings->save(*gameplay_);
  } catch (const std::exception& e) {
    spdlog::error("Could not store the camera choice: {}", e.what());
  }
}

bool controls::OnMessage(const std::string& method) {
  if (method == "RestartLevel") {
    RestartLevel();
  } else if (method == "ChangeCamera") {
    ChangeCamera();
  } else {
    // Tells the caller that the name was not handled here.
    return false;
  }
  return true;
}

}  // namespace Race
