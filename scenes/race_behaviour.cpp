/*
 * Ties the scene to its catalogue entry on start; before that, or without a tracks list, the
 * getters return empty or default values.
 */
#include "scenes/race_behaviour.h"

#include "engine/scene.h"
#include "progress/game_settings.h"

void RaceBehaviour::OnStart() {
  if (!tracksList) return;
  controller = std::make_unique<RaceController>(*tracksList);
  controller->onLoad(scene().Name());
}

TrackTime RaceBehaviour::getBestTime() const {
  if (!controller || !controller->track) return TrackTime::createEmpty();
  // Looked up at each call, so it follows the settings rather than a value kept from the start.
  return TrackTime(GameSettings::GetInstance().getTrackStatistic(controller->track->scene).RoundTime);
}

TrackTrophyTimes RaceBehaviour::getTrophyTimes() const {
  return controller && controller->track ? controller->track->trophyTimes : TrackTrophyTimes{};
}

std::uint32_t RaceBehaviour::getDifficultyId() const {
  return controller && controller->track ? controller->track->difficultyId : 0;
}
