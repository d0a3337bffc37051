#include "ghosts/car_data_collector.h"

#include "engine/game_object.h"
#include "race/race_start_controller.h"
#include "race/race_time_controller.h"
#include "saves/base64.h"
#include "saves/format_errors.h"
#include "saves/ghost_file.h"
#include "services/analytics.h"

using Kestrix::Saves::GhostFile;
using Kestrix::Saves::GhostFileCompression;
using Kestrix::Saves::GhostFileSerializer;

void CarDataCollector::OnEnable() {
  subscriptions_.Add(RaceStartController::onRaceStart, [this] { SetStartPosition(); });
}

void CarDataCollector::OnDisable() { subscriptions_.Clear(); }

void CarDataCollector::OnStart() { timeController = gameObject().GetComponent<RaceTimeController>(); }

void CarDataCollector::SetStartPosition() {
  if (!redirarBody) return;
  CarData start;
  start.raceTime = 0;
  start.SetPosition(redirarBody->transform().Position());
  start.SetRotation(redirarBody->transform().Rotation());
  collection.StartPosition(start);
}

void CarDataCollector::OnPhysicsStep() {
  if (!timeController || !timeController->IsTimeRunning() || !redirarBody) return;
  CarData sample;
  sample.raceTime = RaceTimeController::actualTime;
  sample.SetPosition(redirarBody->transform().Position());
  sample.SetRotation(redirarBody->transform().Rotation());
  collection.AddData(sample);
}

void CarDataCollector::SaveCollection() {
  collection.ResetIndex();
  if (save_) save_(collection);
}

std::string CarDataCollector::EncodeCollection(Tracking::Analytics& analytics) {
  const GhostFileSerializer serializer = GhostFileSerializer::Default();
  try {
    GhostFile file(collection, GhostFileCompression::LZ4);
    return Kestrix::Saves::EncodeBase64(serializer.serialize(file));
  } catch (const Kestrix::Saves::CompressionFailedException&) {
    analytics.LogException("Failed to compress ghost with LZ4");
    GhostFile file(collection, GhostFileCompression::NoCompression);
    return Kestrix::Saves::EncodeBase64(serializer.serialize(file));
  }
}
