#pragma once
// Loads a track scene in the background while it brings the track's best ghosts up to
// date from the server. The scene is held back until the download is over, whatever the
// server answered: a failed download only means the old ghosts are raced against.
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "engine/routine.h"

struct TrackData;
class GhostSetting;
class GhostDecoderBehaviour;
namespace Redirar {
struct GhostsResponseData;
}
namespace engine {
struct SceneLoad;
}

namespace Race {

class TrackLoaderBehaviour : public engine::BaseBehaviour {
 public:
  explicit TrackLoaderBehaviour(float percentsForScene = 0.5f) : percentsForScene(percentsForScene) {}

  // The loading routine; the scene loader starts it with the player's ghost setting
  // (or "off" for a multiplayer track).
  engine::Routine Load(TrackData track, GhostSetting setting);
  // Which stored ghosts are out of date, in the order asked for: player, world, national.
  struct GhostRequest {
    bool personal = false;
    bool world = false;
    bool national = false;
  };
  static GhostRequest OutOfDate(const std::string& scene, GhostSetting setting);

  float percentsForScene;
  float percentsForGhosts = 0;
  float sceneProgress = 0;
  float ghostsProgress = 0;
  float progress = 0;
  bool ghostLoadingIsDone = false;
  engine::Event<float> onLoadingProgress;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Routine SceneRoutine(std::shared_ptr<engine::SceneLoad> load);
  engine::Routine GhostRoutine(TrackData track, GhostSetting setting, std::shared_ptr<engine::SceneLoad> load);
  void SaveGhosts(const std::string& scene, const Redirar::GhostsResponseData& ghosts);
  GhostDecoderBehaviour* decoder = nullptr;
  engine::Liveness liveness_;
};

}  // namespace Race
