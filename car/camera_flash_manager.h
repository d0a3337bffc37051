#pragma once
// Spectators' camera flashes round the track: every object tagged "CameraFlash" is a
// flash, hidden until a few of them, picked at random, blink for `flashTime` seconds,
// then all are dark for `flashTimeInterval`, over and over. Game time: a pause holds them.
// A track without flash objects starts nothing.
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"

namespace Race {

inline constexpr const char* kCameraFlashTag = "CameraFlash";

class CameraFlashManager : public engine::Component {
 public:
  explicit CameraFlashManager(std::uint32_t seed = std::random_device{}()) : random_(seed) {}

  float flashTime = 0.5f;
  float flashTimeInterval = 1.0f;
  int showFlashes = 3;
  std::vector<engine::GameObject*> flashes;
  int startIndex = 0;
  int lastIndex = 0;

  void StartFlashCorutine();
  void StopFlashCorutine();
  // One flash object at random from startIndex to lastIndex - 1 (nullptr: none).
  engine::GameObject* PickRandomCamera();
  // `count` of them, repeats allowed.
  std::vector<engine::GameObject*> PickRandomCameras(int count);
  bool Flashing() const { return running_.has_value(); }

 protected:
  void OnStart() override;

 private:
  engine::Routine Flash();
  std::mt19937 random_;
  std::optional<engine::RoutineHandle> running_;
};

}  // namespace Race
