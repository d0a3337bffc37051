#pragma once
// The menu's answers to a row of a track's board: the row's choice popup, and what each
// choice does with the lap. "Race against this lap" makes it the rival of the player's
// next races on the track and says so; "Watch this lap" opens it (with the player's
// best beside it) in the replay viewer, whose Back returns to the menu; "Compare with
// my best" puts the lap analysis page of the player's best against it over the menu.
namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class LeaderboardBehaviour;
class ErrorPopupBehaviour;
class TracksListBehaviour;

namespace Redirar {

class LapChoicePopup;

LapChoicePopup& ConnectLapChoices(engine::Scene& scene, LeaderboardBehaviour& board, engine::GameObject& popups,
                                  const TracksListBehaviour& tracks, ErrorPopupBehaviour& info);

}  // namespace Redirar
