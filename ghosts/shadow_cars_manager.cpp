/*
 * Spawns shadow cars as children of the manager's object. Each spawn takes the same path: get a
 * recording, rewind it, build a car from a template, attach the ShadowAI that replays it, then
 * activate the car. A solo race does this from OnStart by reading the options, while a multiplayer
 * race waits for SpawnMultiplayerGhosts. The manager keeps no list of its own: ShadowCars() reads
 * the children afresh on each call.
 */
#include "ghosts/shadow_cars_manager.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "ghosts/car_data_collector.h"
#include "ghosts/ghost_look.h"
#include "ghosts/rival_laps.h"
#include "ghosts/shadow_ai.h"
#include "progress/game_settings.h"
#include "progress/track_catalogue.h"
#include "progress/trophy_ghosts.h"

namespace {

// The returned closure owns its name, label and colour, so one template can be called repeatedly
// and each call makes a new car.
template <class Car>
ShadowTemplate CarTemplate(std::string name, std::string label, engine::Color color) {
  return [name = std::move(name), label = std::move(label), color](engine::Scene& scene,
                                                                   engine::GameObject& parent) -> engine::GameObject& {
    engine::GameObject& car = scene.CreateObject(name, &parent);
    car.SetTag("Shadow");
    car.AddComponent<Car>(label, color);
    return car;
  };
}

}  // namespace

// The label also names the object: "Gold" gives a car called "Shadow Gold".
ShadowTemplate ShadowModelTemplate(std::string label, engine::Color color) {
  return CarTemplate<ShadowCar>("Shadow " + label, label, color);
}

// The label starts empty because SetPlayer later fills it with the nickname.
ShadowTemplate MultiplayerShadowModelTemplate() {
  return CarTemplate<MultiplayerShadowCar>("Shadow player", "", {1.0f, 1.0f, 1.0f, 0.45f});
}

ShadowTemplate RivalShadowModelTemplate(const RivalLap& lap) {
  // The lap is captured by value, so the template stays usable after the caller's RivalLap is
  // gone.
  return [lap](engine::Scene& scene, engine::GameObject& parent) -> engine::GameObject& {
    engine::GameObject& car = CarTemplate<RivalShadowCar>("Shadow rival", lap.Label(), {1.0f, 0.45f, 0.3f, 0.45f})(scene, parent);
    car.GetComponent<RivalShadowCar>()->lap = lap;
    return car;
  };
}

ShadowCarsManager::ShadowCarsManager(CarDataCollector* collector, const TracksList* tracksList, GameSettings* settings,
                                     Models models, bool multiplayerRace)
    : collector(collector), tracksList(tracksList), settings(settings), models(std::move(models)),
      multiplayerRace(multiplayerRace) {
  // The map points into the member, hence `this->`: the bare name here is the constructor's
  // parameter, already moved from and gone after the constructor. Because these are pointers, a
  // template assigned to `models` later is picked up too.
  shadowModelsByShadowTypes = {{ShadowType::Bronze, &this->models.bronze},
                               {ShadowType::Silver, &this->models.silver},
                               {ShadowType::Gold, &this->models.gold},
                               {ShadowType::Platinum, &this->models.platinum},
                               {ShadowType::PlayerBest, &this->models.personalBest},
                               {ShadowType::WorldBest, &this->models.worldBest}};
}

void ShadowCarsManager::OnStart() {
  // A multiplayer race is given its room's players by the room state.
  if (!multiplayerRace) SpawnSingleplayerGhosts();
}

// True for laps driven by people, which LoadGhost reads from the saves; the trophy types are false
// and come from the shipped ghosts.
bool ShadowCarsManager::IsShadowOfPlayer(ShadowType type) {
  return type == ShadowType::PlayerBest || type == ShadowType::NationalBest || type == ShadowType::WorldBest;
}

std::string ShadowCarsManager::RoundId() const { return settings ? settings->GetRound().Id : std::string(); }

// Does nothing without settings or a collector. The track list is needed for the trophy ghost
// alone, so it is checked just before that step.
void ShadowCarsManager::SpawnSingleplayerGhosts() {
  if (!settings || !collector) return;
  const GhostSetting setting = settings->Gameplay().GetGhostSetting();
  const std::string round = RoundId();
  // These three are loaded for their race times; AddShadowToRace loads its own copy to replay.
  const CarDataCollection player = settings->getTrackGhost(round, ShadowType::PlayerBest);
  const CarDataCollection world = settings->getTrackGhost(round, ShadowType::WorldBest);
  const CarDataCollection national = settings->getTrackGhost(round, ShadowType::NationalBest);

  // A player who holds a record would otherwise race the same recording twice.
  const bool showPlayer = setting.IsSet(GhostSetting::personalBest);
  const bool showWorld = setting.IsSet(GhostSetting::worldRank) && !world.GetRaceTime().Equals(player.GetRaceTime());
  // National is compared with both others. With player 62.0, world 61.5 and national 61.5, the
  // player and world shadows can appear and the national one is left out.
  const bool showNational = setting.IsSet(GhostSetting::nationalRank) &&
                            !national.GetRaceTime().Equals(player.GetRaceTime()) &&
                            !national.GetRaceTime().Equals(world.GetRaceTime());
  if (showPlayer) AddShadowToRace(ShadowType::PlayerBest, models.personalBest);
  if (showWorld) AddShadowToRace(ShadowType::WorldBest, models.worldBest);
  if (showNational) AddShadowToRace(ShadowType::NationalBest, models.nationalBest);
  // A lap the player picked on the board races whatever the ghost options say.
  if (RivalLaps::HasInstance())
    if (const RivalLap* rival = RivalLaps::GetInstance().For(round))
      if (std::optional<CarDataCollection> ghost = RivalLaps::GetInstance().Ghost(round)) {
        // The rival's recording comes from RivalLaps and not by ShadowType, so the steps of
        // AddShadowToRace are repeated here with the rival's own look.
        ghost->ResetIndex();
        engine::GameObject& car = CreateShadowCar(std::move(*ghost), models.rival(*rival));
        if (models.wearLook) models.wearLook(car, rival->skins);
        car.SetActive(true);
      }

  if (!setting.IsSet(GhostSetting::nextTrophy) || !tracksList) return;
  try {
    const TrackData track = tracksList->getTrackByScene(round);
    const Trophy trophy = track.trophyTimes.nextTrophy(TrackTime(settings->Stats().RoundTime));
    // Empty must be turned away first: it has no entry in shadowTypesByTrophyTypes, and at()
    // throws for a missing key.
    if (trophy.type() == TrophyType::Empty) return;
    const ShadowType type = shadowTypesByTrophyTypes.at(trophy.type());
    AddShadowToRace(type, *shadowModelsByShadowTypes.at(type));
  } catch (const UnknownTrackScene& e) {
    // An unknown scene costs the trophy ghost only; the shadows added above stay in the race.
    spdlog::warn("No trophy ghost: {}", e.what());
  }
}

// For the player types both `settings` and `collector` must be set, as SpawnSingleplayerGhosts
// checks before it gets here.
std::optional<CarDataCollection> ShadowCarsManager::LoadGhost(ShadowType type) const {
  if (IsShadowOfPlayer(type))
    return settings->load<CarDataCollection>(collector->CreateCollectionId(ShadowTypeTranslation::Translate(type)));
  return LoadMapShadow(type);
}

std::optional<CarDataCollection> ShadowCarsManager::LoadMapShadow(ShadowType type) const {
  return LoadShippedTrophyGhost(RoundId(), type);
}

// Returns null when there is no ghost. A ghost with fewer than two samples still gets a car, which
// ShadowAI removes when it starts.
ShadowCar* ShadowCarsManager::AddShadowToRace(ShadowType type, const ShadowTemplate& model) {
  std::optional<CarDataCollection> ghost = LoadGhost(type);
  if (!ghost) return nullptr;
  ghost->ResetIndex();
  engine::GameObject& car = CreateShadowCar(std::move(*ghost), model);
  // The records are other players' laps: in the look their owners raced them in.
  if (models.wearLook && (type == ShadowType::WorldBest || type == ShadowType::NationalBest))
    if (auto look = Redirar::LoadGhostLook(RoundId(), type)) models.wearLook(car, *look);
  car.SetActive(true);
  return car.GetComponent<ShadowCar>();
}

// Leaves activation to the caller, so that the look or the player's name can be applied first.
engine::GameObject& ShadowCarsManager::CreateShadowCar(CarDataCollection ghost, const ShadowTemplate& model) {
  engine::GameObject& car = model(scene(), gameObject());
  car.AddComponent<ShadowAI>(std::move(ghost));
  return car;
}

void ShadowCarsManager::SpawnMultiplayerGhosts(const std::vector<RoomPlayerGhost>& players, std::uint32_t ownUserId) {
  for (const RoomPlayerGhost& player : players) {
    if (!player.ghost || player.id == ownUserId) continue;
    // Copied because the room's list is const and keeps its own recording; the copy is then moved
    // into the car.
    CarDataCollection ghost = *player.ghost;
    ghost.ResetIndex();
    engine::GameObject& car = CreateShadowCar(std::move(ghost), models.multiplayer);
    if (auto* shadow = car.GetComponent<MultiplayerShadowCar>()) shadow->SetPlayer(player.nickname, player.flag);
    car.SetActive(true);
  }
}

void ShadowCarsManager::DespawnMultiplayerGhosts() {
  // The cars are deactivated, not destroyed, so they do not become pending for destruction and
  // ShadowCars() does not filter them out.
  for (ShadowCar* car : ShadowCars()) car->gameObject().SetActive(false);
}

std::vector<ShadowCar*> ShadowCarsManager::ShadowCars() const {
  std::vector<ShadowCar*> cars;
  for (engine::GameObject* child : gameObject().Children()) {
    // A shadow that has just removed itself can still be among the children while its destruction
    // is pending.
    if (child->PendingDestroy()) continue;
    if (auto* car = child->GetComponent<ShadowCar>()) cars.push_back(car);
  }
  return cars;
}
