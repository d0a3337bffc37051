#pragma once
// The replay viewer's controls over the picture: along the bottom the play/pause button,
// the timeline (drag or click it to go anywhere in the lap) with a mark at each split,
// the time, the speed with its slower and faster buttons and the camera button; in the
// top left each lap's name in its car's colour with its live gap to the first lap.
// Every button has its key (the viewer's and the camera's), and the menu's focus moves
// over them with the gamepad.
#include <functional>
#include <vector>

#include "engine/base_behaviour.h"

namespace engine {
class Button;
class Scene;
class Slider;
class Text;
}  // namespace engine

namespace Replay {

class ReplayCamera;
class ReplayViewer;

class ReplayScreen : public engine::BaseBehaviour {
 public:
  ReplayScreen(ReplayViewer* viewer, ReplayCamera* camera) : viewer(viewer), camera(camera) {}

  ReplayViewer* viewer;
  ReplayCamera* camera;
  engine::Slider* timeline = nullptr;
  engine::Text* playCaption = nullptr;
  engine::Text* time = nullptr;
  engine::Text* speed = nullptr;
  engine::Text* view = nullptr;
  std::vector<engine::Text*> gaps;  // one per lap
  std::function<void()> back;        // the Back button, Escape and gamepad B
  // Goes back at the end of this frame's controls.
  void Leave() { leaving_ = true; }

 protected:
  void OnLateFrame() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"viewer", viewer != nullptr}, {"camera", camera != nullptr}};
  }

 private:
  bool leaving_ = false;
};

ReplayScreen& BuildReplayScreen(engine::Scene& scene, ReplayViewer& viewer, ReplayCamera& camera);

}  // namespace Replay
