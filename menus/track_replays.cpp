/*
 * Adds a button to the track screen's outline card that plays back the player's best lap beside
 * the platinum and gold ghosts. Each press gathers the laps afresh for the track then on show,
 * registers a replay scene with them and names that scene to a loader, which makes the switch.
 */
#include "menus/track_replays.h"

#include <spdlog/spdlog.h>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "menus/load_next_frame.h"
#include "menus/main_menu_scene.h"
#include "menus/track_detail_behaviour.h"
#include "progress/game_settings.h"
#include "progress/trophy_ghosts.h"
#include "replay/replay_scene.h"
#include "track/track.h"
#include "track/track_definition.h"
#include "widgets/menu_style.h"

namespace Redirar {

void AddTrackReplays(engine::Scene& scene, engine::GameObject& trackScreen, const TrackDetailBehaviour& detail,
                     engine::GameObject& alwaysActive) {
  using namespace MenuStyle;
  engine::GameObject* card = trackScreen.FindChild("Preview");
  // The card is found by the name BuildTrackDetailScreen() gives it; without it no button is
  // added.
  if (!card) return;
  engine::Button& watch = Button(scene, *card, "WatchLaps", "Watch laps", kCardRaised, 20);
  // Top left: the trophy badge holds the top right, and the outline the middle.
  Place(watch.gameObject(), {0, 1}, {0, 1}, {0, 1}, {16, -16}, {150, 46});
  auto& loader = alwaysActive.AddComponent<LoadNextFrame>();
  // The handler holds references to `detail` and `loader`, so both must live as long as the button
  // can be pressed.
  watch.onClick.Subscribe([&detail, &loader] {
    const TrackData& track = detail.Track();
    engine::Engine* e = engine::Engine::Current();
    if (!e || track.scene.empty()) return;
    Replay::ReplayRequest request;
    CarDataCollection best = GameSettings::GetInstance().getTrackGhost(track.scene, ShadowType::PlayerBest);
    // A ghost without samples is left out, so a track never driven offers no "Your best" lap.
    if (best.GetLength() > 0) request.laps.push_back({"Your best", std::move(best)});
    for (auto [type, name] : {std::pair{ShadowType::Platinum, "Platinum"}, std::pair{ShadowType::Gold, "Gold"}})
      if (auto ghost = LoadShippedTrophyGhost(track.scene, type); ghost && ghost->GetLength() > 0)
        request.laps.push_back({name, std::move(*ghost)});
    request.backScene = kMainMenuScene;
    try {
      request.track = LoadTrack(DefaultTracksFolder() / (track.scene + ".json"));
      Replay::RegisterReplayScene(*e, std::move(request));
    } catch (const std::exception& error) {
      spdlog::warn("No replay of {}: {}", track.scene, error.what());
      return;
    }
    // Set only after registration has succeeded: if the track file fails to load, the handler has
    // already returned and the menu stays open.
    loader.scene = Replay::kReplayScene;
  });
}

}  // namespace Redirar
