#pragma once
// Records the player's car while the race clock runs: one pose per physics step,
// stamped with the clock. Nothing but the sample itself is allocated per step. The clock
// is the race's own, given when the race is built: it is sampled every step.
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "model/car_data.h"

class RaceTimeController;
namespace Tracking {
class Analytics;
}

class CarDataCollector : public engine::BaseBehaviour {
 public:
  // `round` is the track scene's name; `save` persists a ghost under its object id.
  using SaveGhost = std::function<void(const CarDataCollection&)>;
  CarDataCollector(const RaceTimeController& timeController, engine::GameObject* redirarBody, std::string round,
                   SaveGhost save)
      : redirarBody(redirarBody), timeController(timeController), round_(std::move(round)), save_(std::move(save)) {}

  CarDataCollection& Collection() { return collection; }
  void SetStartPosition();
  std::string CreateCollectionId(const std::string& key) const { return round_ + "-" + key; }
  void SetCollectionId(const std::string& collectionName) { collection.SetObjectId(CreateCollectionId(collectionName)); }
  void SaveCollection();
  // The ghost as a ghost file in Base64; falls back to no compression when LZ4 cannot wrap it.
  std::string EncodeCollection(Tracking::Analytics& analytics);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnPhysicsStep() override;
  std::vector<Dependency> Dependencies() const override { return {{"redirarBody", redirarBody != nullptr}}; }

 private:
  engine::GameObject* redirarBody;
  const RaceTimeController& timeController;
  CarDataCollection collection;
  std::string round_;
  SaveGhost save_;
  engine::Subscriptions subscriptions_;
};
