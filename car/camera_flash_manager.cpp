/*
 * Gathers the tagged flash objects at start, hides them, and runs one endless routine that lights
 * a random handful and darkens them again.
 */
#include "car/camera_flash_manager.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/scene.h"

namespace Race {

void CameraFlashManager::OnStart() {
  flashes = scene().FindAllWithTag(kCameraFlashTag);
  for (engine::GameObject* flash : flashes) flash->SetActive(false);
  lastIndex = static_cast<int>(flashes.size());
  showFlashes = std::min(showFlashes, lastIndex);
  if (!flashes.empty()) StartFlashCorutine();
}

void CameraFlashManager::StartFlashCorutine() {
  // Ends a routine already running, so a second call restarts the blinking instead of adding
  // another loop beside it.
  StopFlashCorutine();
  running_ = StartRoutine(Flash());
}

void CameraFlashManager::StopFlashCorutine() {
  if (running_) StopRoutine(*running_);
  running_.reset();
}

engine::GameObject* CameraFlashManager::PickRandomCamera() {
  // The distribution needs a non-empty range, and lastIndex is exclusive: with 0 and 5 the picks
  // are 0 to 4.
  if (lastIndex <= startIndex || lastIndex > static_cast<int>(flashes.size())) return nullptr;
  std::uniform_int_distribution<int> pick(startIndex, lastIndex - 1);
  return flashes[static_cast<std::size_t>(pick(random_))];
}

std::vector<engine::GameObject*> CameraFlashManager::PickRandomCameras(int count) {
  std::vector<engine::GameObject*> picked;
  for (int i = 0; i < count; ++i)
    if (engine::GameObject* flash = PickRandomCamera()) picked.push_back(flash);
  return picked;
}

engine::Routine CameraFlashManager::Flash() {
  for (;;) {
    // Held across the wait, so the objects switched off are the very ones switched on.
    const std::vector<engine::GameObject*> shown = PickRandomCameras(showFlashes);
    for (engine::GameObject* flash : shown) flash->SetActive(true);
    co_await engine::WaitSeconds(flashTime);
    for (engine::GameObject* flash : shown) flash->SetActive(false);
    co_await engine::WaitSeconds(flashTimeInterval);
  }
}

}  // namespace Race
