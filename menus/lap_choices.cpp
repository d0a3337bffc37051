/*
 * Gives the lap popup its three actions and opens it when a row of the board is chosen. Each
 * action first turns the row into a rival lap, and answers at once if the track is unknown.
 * Otherwise it asks RivalLaps for the lap and carries on in a callback. The outcome goes back to
 * the popup through `over`: an empty text closes it, any other is shown and the popup stays open
 * for another try.
 */
#include "menus/lap_choices.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "ghosts/lap_analysis_page.h"
#include "ghosts/rival_laps.h"
#include "menus/lap_choice_popup.h"
#include "menus/load_next_frame.h"
#include "menus/main_menu_scene.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "replay/replay_scene.h"
#include "track/track.h"
#include "track/track_definition.h"
#include "widgets/popups.h"

namespace Redirar {
namespace {

constexpr const char* kOffline = "The lap could not be downloaded. Check your connection and try again.";

// The board's row as the ghost store knows a rival; nothing for a track the game lacks.
std::optional<RivalLap> RivalOf(const BoardLap& lap, const TracksListBehaviour& tracks) {
  // A failed lookup arrives as an exception and becomes an empty result, so the three actions need
  // only test for that.
  try {
    const TrackData track = tracks.getTrack(static_cast<std::int32_t>(lap.track));
    return RivalLap{lap.track, track.scene, lap.rank, lap.country, lap.nickname, lap.time.ToMilliseconds(), {}};
  } catch (const std::exception& e) {
    spdlog::warn("No lap of track {}: {}", lap.track, e.what());
    return std::nullopt;
  }
}

// Only this exact sentence reaches the player; any other reason is replaced by the general one. It
// must match the store's wording to the letter, or it is replaced too.
std::string Problem(const std::string& reason) {
  return reason == "That lap was raced without a ghost." ? reason : kOffline;
}

}  // namespace

// The actions keep references to the scene, the track list and the info popup, which must all live
// as long as the popup can be used.
LapChoicePopup& ConnectLapChoices(engine::Scene& scene, LeaderboardBehaviour& board, engine::GameObject& popups,
                                  const TracksListBehaviour& tracks, ErrorPopupBehaviour& info) {
  LapChoicePopup& popup = BuildLapChoicePopup(scene, popups);
  board.onLapChosen = [&popup](const BoardLap& lap) { popup.Open(lap); };

  popup.raceAgainst = [&tracks, &info](const BoardLap& lap, std::function<void(const std::string&)> over) {
    auto rival = RivalOf(lap, tracks);
    if (!rival) return over("This track is not in the game.");
    // The scene name is copied into the callback, since `rival` is gone once this action returns.
    RivalLaps::GetInstance().Choose(*rival, [&info, over, scene = rival->scene](bool stored, const std::string& why) {
      if (!stored) return over(Problem(why));
      // Closes the choice popup before the message opens.
      over("");
      const RivalLap* chosen = RivalLaps::GetInstance().For(scene);
      info.Open(fmt::format("{}'s lap races with you on this track from your next race.",
                            chosen ? chosen->nickname : std::string("The")));
    });
  };

  // One loader serves each "Watch" choice; it is given its scene name only when a replay is ready.
  auto& loader = popups.AddComponent<LoadNextFrame>();
  popup.watch = [&tracks, &loader](const BoardLap& lap, std::function<void(const std::string&)> over) {
    auto rival = RivalOf(lap, tracks);
    if (!rival) return over("This track is not in the game.");
    const std::string trackScene = rival->scene;
    RivalLaps::GetInstance().Download(*rival, [over, trackScene, &loader](bool stored, const std::string& why) {
      if (!stored) return over(Problem(why));
      // Success alone is not enough: the lap's details and its driving data are fetched
      // separately, and either may be absent.
      const RivalLap* held = RivalLaps::GetInstance().Stored(trackScene);
      std::optional<CarDataCollection> theirs = RivalLaps::GetInstance().Ghost(trackScene);
      engine::Engine* e = engine::Engine::Current();
      if (!held || !theirs || !e) return over(kOffline);
      try {
        Replay::ReplayRequest request;
        // The track file carries the scene's name, with ".json" added.
        request.track = LoadTrack(DefaultTracksFolder() / (trackScene + ".json"));
        // The rival's lap goes in first, the player's own second.
        request.laps.push_back({held->nickname, std::move(*theirs)});
        // The player's own best beside it, where there is one.
        CarDataCollection best = GameSettings::GetInstance().getTrackGhost(trackScene, ShadowType::PlayerBest);
        if (best.GetLength() > 0) request.laps.push_back({"Your best", std::move(best)});
        request.backScene = kMainMenuScene;
        // The request is moved away here, so it has to be complete by this point.
        Replay::RegisterReplayScene(*e, std::move(request));
      } catch (const std::exception& e) {
        spdlog::warn("No replay on {}: {}", trackScene, e.what());
        return over("This lap cannot be played.");
      }
      over("");
      // Comes last: the replay scene is registered by now, and a failure above has returned
      // without asking for a scene change.
      loader.scene = Replay::kReplayScene;
    });
  };

  popup.compare = [&tracks, &scene](const BoardLap& lap, std::function<void(const std::string&)> over) {
    auto rival = RivalOf(lap, tracks);
    if (!rival) return over("This track is not in the game.");
    const std::string trackScene = rival->scene;
    const CarDataCollection best = GameSettings::GetInstance().getTrackGhost(trackScene, ShadowType::PlayerBest);
    // Checked before the download, so nothing is fetched for a comparison that has only one side.
    if (best.GetLength() == 0) return over("You have no lap of your own on this track yet.");
    RivalLaps::GetInstance().Download(*rival, [&scene, over, trackScene, best](bool stored, const std::string& why) {
      if (!stored) return over(Problem(why));
      const RivalLap* held = RivalLaps::GetInstance().Stored(trackScene);
      const std::optional<CarDataCollection> theirs = RivalLaps::GetInstance().Ghost(trackScene);
      if (!held || !theirs) return over(kOffline);
      try {
        const auto track = LoadTrack(DefaultTracksFolder() / (trackScene + ".json"));
        LapAnalysisPage& page = BuildLapAnalysisPage(scene, best, *theirs, *track, {"Your best", held->nickname});
        // The handler keeps the page's root object, so that continuing removes the whole page.
        engine::GameObject* root = &page.gameObject();
        page.onContinue = [root] {
          if (engine::Engine* e = engine::Engine::Current()) e->Destroy(*root);
        };
        // Called only after the page is built. If building throws, the popup is still open and can
        // show the reason.
        over("");
      } catch (const std::exception& e) {
        // A lap that stops short of the finish, or a track file that does not read.
        spdlog::warn("No comparison on {}: {}", trackScene, e.what());
        over("These two laps cannot be compared.");
      }
    });
  };
  return popup;
}

}  // namespace Redirar
