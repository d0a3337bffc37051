#pragma once
// The Track screen: the track's name, its outline with the trophy the player holds on it,
// the four trophy times (won ones ticked), the player's best, the next trophy, ranks and
// records, and the race button with the fuel it costs. TrackDetailBehaviour fills it.
#include "menus/track_detail_behaviour.h"

namespace engine {
class Button;
class GameObject;
class Polyline;
class Scene;
}  // namespace engine

namespace Redirar {

class TrackTrophyBehaviour;

struct TrackDetailScreen {
  TrackDetailTexts texts;
  engine::Polyline* preview = nullptr;  // the track's outline
  TrackTrophyBehaviour* trophy = nullptr;
  engine::Button* start = nullptr;
};

TrackDetailScreen BuildTrackDetailScreen(engine::Scene& scene, engine::GameObject& screen);

}  // namespace Redirar
