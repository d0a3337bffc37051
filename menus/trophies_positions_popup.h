#pragma once
// Where the player's trophy count ranks, as the server said when the header's trophies
// were pressed: a tab for the world and one for the nation, each with the place and the
// number of ranked drivers. The close and accept buttons run the action of this opening.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene.h"
#include "model/track_price.h"
#include "widgets/popups.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Redirar {

class TabsBehaviour;

class TrophiesPositionsPopupBehaviour : public BasePopupBehaviour {
 public:
  TrophiesPositionsPopupBehaviour(engine::Text* worldRank, engine::Text* nationalRank, engine::Button* close,
                                  engine::Button* accept, TabsBehaviour* tabs)
      : worldRank(worldRank), nationalRank(nationalRank), close(close), accept(accept), tabs(tabs) {}

  // The world tab comes first at every opening.
  void Open(const TrackRank& world, const TrackRank& national, std::uint32_t worldPlayers,
            std::uint32_t nationalPlayers, std::function<void()> onClose);
  using BasePopupBehaviour::Open;

  engine::Text* worldRank;
  engine::Text* nationalRank;
  engine::Text* worldPlayers = nullptr;
  engine::Text* nationalPlayers = nullptr;
  engine::Button* close;
  engine::Button* accept;
  TabsBehaviour* tabs;
};

TrophiesPositionsPopupBehaviour& BuildTrophiesPositionsPopup(engine::Scene& scene, engine::GameObject& parent);

}  // namespace Redirar
