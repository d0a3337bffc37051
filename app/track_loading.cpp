/*
 * Puts a loading scene in front of a track. RegisterTrackLoading looks up the track's data by
 * scene name and registers a builder; once that scene is built, its StartLoading component shows
 * the loading screen, passes the loader's progress on to it and starts the load.
 * LoadTrackWithGhosts and LoadRoomTrack both go through this path and differ in the room flag,
 * which decides whether the player's ghost setting is used.
 */
#include "app/track_loading.h"

#include <spdlog/spdlog.h>

#include "api/api.h"
#include "api/api_settings.h"
#include "engine/game_object.h"
#include "ghosts/ghost_decoder.h"
#include "multiplayer/multiplayer_game_state.h"
#include "options/ghost_setting.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "ghosts/track_loader_behaviour.h"
#include "startup/scene_loader.h"

namespace app {
namespace {

// Starts the loader with the player's ghost setting once the loading scene is live.
class StartLoading : public engine::Component {
 public:
  // The loader is held by reference, so it has to outlive this component; the builder below puts
  // both on the same object.
  StartLoading(Race::TrackLoaderBehaviour& loader, TrackData track, bool room)
      : loader_(loader), track_(std::move(track)), room_(room) {}

 protected:
  void OnCreate() override {
    Redirar::SceneLoader& screen = Redirar::SceneLoader::GetInstance();
    screen.ShowLoadingScreenUntil(track_.scene);
    progress_ = loader_.onLoadingProgress.Subscribe([](float p) { Redirar::SceneLoader::GetInstance().SetProgress(p); });
  }
  // Gives back the token from OnCreate, so the loader keeps no callback from a component that is
  // gone.
  void OnDestroy() override { loader_.onLoadingProgress.Unsubscribe(progress_); }
  void OnStart() override {
    // A room's shadows are the room's players: none of the player's own ghosts join them.
    loader_.StartRoutine(loader_.Load(track_, room_ ? GhostSetting(GhostSetting::off)
                                                    : GameSettings::GetInstance().Gameplay().GetGhostSetting()));
  }

 private:
  Race::TrackLoaderBehaviour& loader_;
  TrackData track_;
  bool room_;
  engine::EventToken progress_ = 0;
};

TrackData CatalogueTrack(const std::string& scene) {
  for (const TrackData& t : ShippedTracks())
    if (t.scene == scene) return t;
  TrackData unknown;  // not in the catalogue: nothing to ask the server for
  unknown.scene = scene;
  return unknown;
}

}  // namespace

void ConfigureServer() {
  try {
    Redirar::Api::GetInstance().Configure(Redirar::LoadApiSettings(Redirar::DefaultConfigFile()));
  } catch (const std::exception& e) {
    spdlog::error("Game server settings: {}; playing offline", e.what());
  }
}

void RegisterTrackLoading(engine::Engine& engine, const std::string& trackScene, bool room) {
  const TrackData track = CatalogueTrack(trackScene);
  // The builder runs after this function has returned, so it captures the track and the flag by
  // value.
  engine.RegisterScene(kLoadingScene, [track, room](engine::Scene& scene) {
    engine::GameObject& o = scene.CreateObject("TrackLoader");
    o.AddComponent<GhostDecoderBehaviour>();
    // Has to be added before StartLoading, whose constructor takes a reference to it.
    auto& loader = o.AddComponent<Race::TrackLoaderBehaviour>();
    o.AddComponent<StartLoading>(loader, track, room);
  });
}

void LoadTrackWithGhosts(engine::Engine& engine, const std::string& trackScene) {
  RegisterTrackLoading(engine, trackScene);
  engine.LoadScene(kLoadingScene);
}

void LoadRoomTrack(engine::Engine& engine, const std::string& trackScene) {
  // Set before the loading scene is requested, so code running in that scene already sees it.
  MultiplayerGameState::GetInstance().SetTrackLoaded(true);
  RegisterTrackLoading(engine, trackScene, true);
  engine.LoadScene(kLoadingScene);
}

}  // namespace app
