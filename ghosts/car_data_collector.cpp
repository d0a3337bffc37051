/*
 * Feeds the car's pose into one collection: a start pose at time 0 when the race start event
 * fires, then a sample per physics step while the clock runs. Both read the same transform and
 * skip a missing car. Saving and encoding then work on whatever has been collected so far.
 */
#include "ghosts/car_data_collector.h"

#include "engine/game_object.h"
#include "ghosts/ghost_upload.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"
#include "saves/base64.h"
#include "services/analytics.h"

void CarDataCollector::OnEnable() {
  subscriptions_.Add(RaceStartController::onRaceStart, [this] { SetStartPosition(); });
}

void CarDataCollector::OnDisable() { subscriptions_.Clear(); }

void CarDataCollector::SetStartPosition() {
  if (!redirarBody) return;
  CarData start;
  start.raceTime = 0;
  start.SetPosition(redirarBody->transform().Position());
  start.SetRotation(redirarBody->transform().Rotation());
  collection.StartPosition(start);
}

void CarDataCollector::OnPhysicsStep() {
  // A stopped clock adds no sample, so a pause leaves no run of poses stamped with the same time.
  if (!timeController.IsTimeRunning() || !redirarBody) return;
  CarData sample;
  sample.raceTime = timeController.ActualTime();
  sample.SetPosition(redirarBody->transform().Position());
  sample.SetRotation(redirarBody->transform().Rotation());
  collection.AddData(sample);
}

void CarDataCollector::SaveCollection() {
  collection.ResetIndex();
  if (save_) save_(collection);
}

std::string CarDataCollector::EncodeCollection(Tracking::Analytics& analytics) {
  return Kestrix::Saves::EncodeBase64(
      UploadGhostFile(collection, [&analytics] { analytics.LogException("Failed to compress ghost with LZ4"); }));
}
