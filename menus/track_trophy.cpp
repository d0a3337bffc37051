/*
 * Turns a best time into a trophy kind, and that kind into a picture and tint for the object's
 * image. SetTrophy drives the two lookups, and TrophyColor gives other menus a colour for the same
 * kinds.
 */
#include "menus/track_trophy.h"

#include "engine/game_object.h"
#include "engine/ui/graphic.h"

namespace Redirar {

void TrackTrophyBehaviour::SetTrophy(TrackTime personalBest, const TrackTrophyTimes& trophyTimes) {
  // An empty best is settled here, so currentTrophy is asked only about a real time.
  shown_ = personalBest.IsEmpty() ? TrophyType::Empty : trophyTimes.currentTrophy(personalBest).type();
  if (auto* image = gameObject().GetComponent<engine::Image>()) {
    image->sprite = GetSpriteByTrophyType(shown_);
    image->SetColor(SetColorByTrophyType(shown_));
  }
}

std::string TrackTrophyBehaviour::GetSpriteByTrophyType(TrophyType type) const {
  switch (type) {
    case TrophyType::Bronze: return bronze;
    case TrophyType::Silver: return silver;
    case TrophyType::Gold: return gold;
    case TrophyType::Platinum: return platinum;
    case TrophyType::Empty: break;
  }
  return "";
}

engine::Color TrackTrophyBehaviour::SetColorByTrophyType(TrophyType type) const {
  // Alpha 0 hides the image, because Empty has no picture to show.
  return type == TrophyType::Empty ? engine::Color{1, 1, 1, 0} : engine::Color::White();
}

engine::Color TrophyColor(TrophyType type) {
  switch (type) {
    case TrophyType::Bronze: return {0.85f, 0.55f, 0.3f, 1};
    case TrophyType::Silver: return {0.8f, 0.83f, 0.88f, 1};
    case TrophyType::Gold: return {1.0f, 0.8f, 0.22f, 1};
    case TrophyType::Platinum: return {0.62f, 0.9f, 0.96f, 1};
    case TrophyType::Empty: break;
  }
  // Empty gets an opaque grey here, so a text in this colour stays readable.
  return {0.4f, 0.44f, 0.52f, 1};
}

}  // namespace Redirar
