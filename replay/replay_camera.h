#pragma once
// The replay viewer's lens, in five views of the followed car (the first lap's): chase
// (behind and above it), orbit (round it, turned by a mouse drag or the right stick),
// trackside (the nearest of fixed posts beside the road, turning to watch it pass),
// overhead (straight down from high above), and free (flown anywhere: W/S or the left
// stick on and back, A/D across, R/F up and down, mouse or right stick to look round).
// C or gamepad Y goes to the next view; the free view starts where the last one was.
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/math.h"

namespace Replay {

class ReplayViewer;

enum class ViewCamera { Chase, Orbit, Trackside, Overhead, Free };
const char* ViewName(ViewCamera view);

class ReplayCamera : public engine::BaseBehaviour {
 public:
  explicit ReplayCamera(ReplayViewer* viewer) : viewer(viewer) {}

  void Next();
  void SetView(ViewCamera view);
  ViewCamera View() const { return view_; }

  ReplayViewer* viewer;
  float fieldOfView = 60;
  float freeSpeed = 30;     // m/s
  float lookSpeed = 90;     // degrees per unit of the look axes
  std::size_t followed = 0;  // the lap whose car the views watch

 protected:
  void OnStart() override;
  void OnLateFrame() override;
  std::vector<Dependency> Dependencies() const override { return {{"viewer", viewer != nullptr}}; }

 private:
  void Fly(float realDelta);

  ViewCamera view_ = ViewCamera::Chase;
  std::vector<engine::Vector3> posts_;  // the trackside view's places
  float yaw_ = 0, pitch_ = 20;           // orbit and free, degrees
};

}  // namespace Replay
