#include "replay/replay_scene.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "replay/replay_camera.h"
#include "replay/replay_screen.h"
#include "saves/byte_files.h"
#include "saves/ghost_file.h"
#include "saves/object_record.h"
#include "scenes/track_scene.h"
#include "track/track.h"

namespace Replay {

void RegisterReplayScene(engine::Engine& engine, ReplayRequest request) {
  // Checked now, so a bad lap fails the command rather than the scene load.
  ReplayViewer check(request.track, request.laps);
  engine.RegisterScene(kReplayScene, [request = std::move(request)](engine::Scene& scene) {
    Redirar::BuildTrackScene(scene, request.track);
    // Only the laps drive here.
    if (engine::GameObject* car = scene.Find("Redirar")) car->SetActive(false);
    auto& viewer = scene.CreateObject("ReplayViewer").AddComponent<ReplayViewer>(request.track, request.laps);
    auto& camera = scene.CreateObject("ReplayCamera").AddComponent<ReplayCamera>(&viewer);
    ReplayScreen& screen = BuildReplayScreen(scene, viewer, camera);
    screen.back = [backScene = request.backScene] {
      engine::Engine* e = engine::Engine::Current();
      if (!e) return;
      if (backScene.empty()) e->Quit();
      else e->LoadScene(backScene);
    };
  });
}

CarDataCollection ReadReplayGhost(const std::filesystem::path& file) {
  const Kestrix::Saves::Bytes bytes = Kestrix::Saves::ReadBytesFile(file.string());
  try {
    return Kestrix::Saves::GhostFileSerializer::Default().deserialize(bytes).ghost;
  } catch (const std::exception&) {
    // Not a ghost file: the record the game keeps (and ships its trophy ghosts as).
    return Kestrix::Saves::ReadObjectRecord<CarDataCollection>(bytes);
  }
}

std::string TrackOfRecord(const CarDataCollection& ghost) {
  const std::string& id = ghost.GetObjectId();
  // "track-03-gold": the scene is all before the last dash.
  const auto dash = id.rfind('-');
  return id.rfind("track-", 0) == 0 && dash != std::string::npos && dash > 6 ? id.substr(0, dash) : std::string();
}

}  // namespace Replay
