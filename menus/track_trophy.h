#pragma once
// The trophy picture of a track: the image shows the picture of the trophy the player's
// best time earns, in white (the picture carries its own colours), and is fully clear
// when the best earns none.
#include <string>

#include "engine/base_behaviour.h"
#include "progress/trophy.h"

namespace engine {
class Image;
}

namespace Redirar {

class TrackTrophyBehaviour : public engine::BaseBehaviour {
 public:
  TrackTrophyBehaviour() = default;
  void SetTrophy(TrackTime personalBest, const TrackTrophyTimes& trophyTimes);
  std::string GetSpriteByTrophyType(TrophyType type) const;
  engine::Color SetColorByTrophyType(TrophyType type) const;
  TrophyType Shown() const { return shown_; }

  std::string bronze = "Trophies/bronze.png";
  std::string silver = "Trophies/silver.png";
  std::string gold = "Trophies/gold.png";
  std::string platinum = "Trophies/platinum.png";

 private:
  TrophyType shown_ = TrophyType::Empty;
};

// The colour the menus give each trophy kind in texts and badges.
engine::Color TrophyColor(TrophyType type);

}  // namespace Redirar
