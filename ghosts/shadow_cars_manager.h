#pragma once
// Creates the race's shadow cars when the track scene starts. In a solo race these are
// the ghosts the gameplay options ask for: the player's best, the world and national
// records (stored on the device after the track loader downloaded them) and the shipped
// ghost of the next trophy still to win. In a multiplayer race they are the other room
// players' ghosts.
//
// The shadows are children of the manager's object, so the list of shadows is always
// the list of cars still in the race: a shadow that removed itself is simply gone.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "model/car_data.h"
#include "api/customization_records.h"
#include "ghosts/shadow_car.h"
#include "progress/trophy.h"
#include "model/shadow_type.h"

class CarDataCollector;
struct RivalLap;
class GameSettings;
class TracksList;

// Builds a shadow car's look under `parent` and returns its root, which holds a ShadowCar.
using ShadowTemplate = std::function<engine::GameObject&(engine::Scene&, engine::GameObject& parent)>;

// The game's own look: a see-through body of `color` labelled `label`.
ShadowTemplate ShadowModelTemplate(std::string label, engine::Color color);
ShadowTemplate MultiplayerShadowModelTemplate();
// A board row's lap chosen as the rival: a RivalShadowCar labelled with its owner's
// nickname and rank, in a tint of its own where the owner's look leaves it.
ShadowTemplate RivalShadowModelTemplate(const RivalLap& lap);
// Paints a shadow in another player's saved look (the race gives the customizations' own).
using WearLook = std::function<void(engine::GameObject& car, const Redirar::SkinsRequestData& look)>;

// One player of a multiplayer room as the race needs them.
struct RoomPlayerGhost {
  std::uint32_t id = 0;
  std::string nickname;
  std::string flag;
  std::optional<CarDataCollection> ghost;
};

// The look of each kind of shadow.
struct ShadowModels {
  ShadowTemplate personalBest = ShadowModelTemplate("Your best", {0.35f, 0.85f, 0.4f, 0.45f});
  ShadowTemplate nationalBest = ShadowModelTemplate("National record", {0.3f, 0.6f, 1.0f, 0.45f});
  ShadowTemplate worldBest = ShadowModelTemplate("World record", {0.75f, 0.4f, 1.0f, 0.45f});
  ShadowTemplate bronze = ShadowModelTemplate("Bronze", {0.8f, 0.5f, 0.25f, 0.45f});
  ShadowTemplate silver = ShadowModelTemplate("Silver", {0.78f, 0.8f, 0.84f, 0.45f});
  ShadowTemplate gold = ShadowModelTemplate("Gold", {1.0f, 0.82f, 0.2f, 0.45f});
  ShadowTemplate platinum = ShadowModelTemplate("Platinum", {0.85f, 0.95f, 1.0f, 0.45f});
  ShadowTemplate multiplayer = MultiplayerShadowModelTemplate();
  std::function<ShadowTemplate(const RivalLap&)> rival = RivalShadowModelTemplate;
  // Other players' shadows (the records' and a rival's) in their owners' looks; unset: tinted.
  WearLook wearLook;
};

class ShadowCarsManager : public engine::BaseBehaviour {
 public:
  using Models = ShadowModels;


  // `settings` gives the gameplay options, the stored ghosts and best time, and the round.
  // A multiplayer race spawns from the room instead of from the options.
  ShadowCarsManager(CarDataCollector* collector, const TracksList* tracksList, GameSettings* settings,
                    Models models = {}, bool multiplayerRace = false);

  void SpawnSingleplayerGhosts();
  // Every player with a ghost except `ownUserId`.
  void SpawnMultiplayerGhosts(const std::vector<RoomPlayerGhost>& players, std::uint32_t ownUserId);
  // When the room's results arrive: every shadow still racing stops being shown.
  void DespawnMultiplayerGhosts();

  // Loads the ghost of `type` and adds its shadow; nothing when there is no such ghost.
  ShadowCar* AddShadowToRace(ShadowType type, const ShadowTemplate& model);
  engine::GameObject& CreateShadowCar(CarDataCollection ghost, const ShadowTemplate& model);
  static bool IsShadowOfPlayer(ShadowType type);
  // The shipped trophy ghost of this round, or nothing.
  std::optional<CarDataCollection> LoadMapShadow(ShadowType type) const;

  // The shadows still in the race, in the order they were added.
  std::vector<ShadowCar*> ShadowCars() const;

  CarDataCollector* collector;
  const TracksList* tracksList;
  GameSettings* settings;
  Models models;
  bool multiplayerRace;
  const std::map<TrophyType, ShadowType> shadowTypesByTrophyTypes{{TrophyType::Bronze, ShadowType::Bronze},
                                                                  {TrophyType::Silver, ShadowType::Silver},
                                                                  {TrophyType::Gold, ShadowType::Gold},
                                                                  {TrophyType::Platinum, ShadowType::Platinum}};
  // National best has a template of its own but, as shipped, is not in this map.
  std::map<ShadowType, ShadowTemplate*> shadowModelsByShadowTypes;

 protected:
  void OnStart() override;
  std::vector<Dependency> Dependencies() const override {
    return {{"collector", collector != nullptr}, {"tracksList", tracksList != nullptr},
            {"settings", settings != nullptr}};
  }

 private:
  std::optional<CarDataCollection> LoadGhost(ShadowType type) const;
  std::string RoundId() const;
};
