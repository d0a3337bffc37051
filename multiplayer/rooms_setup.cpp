#include "multiplayer/rooms_setup.h"

#include <algorithm>

#include "api/api.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "fuel/fuel_state.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/multiplayer_rewards_behaviour.h"
#include "progress/game_settings.h"
#include "race/room_race.h"
#include "startup/player_behaviour.h"

namespace {

std::uint32_t Me() { return static_cast<std::uint32_t>(Redirar::Api::GetInstance().UserId()); }

const MultiplayerGameState* Room() {
  return MultiplayerGameState::HasInstance() ? &MultiplayerGameState::GetInstance() : nullptr;
}

}  // namespace

void AddRoomCoins(engine::Scene& scene, std::uint16_t coins) {
  std::vector<PlayerBehaviour*> players = scene.FindComponents<PlayerBehaviour>();
  if (!players.empty()) {
    // The scene's player writes the profile with its own coins, so they go there first.
    players.front()->AddCurrency(coins);
    players.front()->Persist();
    return;
  }
  GameSettings& settings = GameSettings::GetInstance();
  settings.Profile().currency += coins;
  settings.SaveProfile();
}

void InstallRooms() {
  Race::RoomRace& race = Race::Rooms();
  race.trackLoaded = [] { return Room() && Room()->IsTrackLoaded(); };
  race.leftTrack = [] {
    if (MultiplayerGameState::HasInstance()) MultiplayerGameState::GetInstance().SetTrackLoaded(false);
  };
  race.playerTime = []() -> float {
    const MultiplayerGameState* room = Room();
    return room && room->HasPlayer(Me()) ? room->GetPlayersTime(Me()).seconds() : 0.0f;
  };
  race.playerSplit = [](std::size_t index) -> std::int64_t {
    const MultiplayerGameState* room = Room();
    return room && room->HasPlayer(Me()) ? room->GetPlayersGap(Me(), index) : 0;
  };
  race.leaderSplit = [](std::size_t index) -> std::int64_t { return Room() ? Room()->GetBestGap(index) : 0; };

  MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  if (room.gameObject().GetComponent<MultiplayerRewardsBehaviour>()) return;
  auto& rewards = room.gameObject().AddComponent<MultiplayerRewardsBehaviour>();
  rewards.addFuel = [](std::uint8_t fuel) {
    if (Kestrix::FuelState* tank = Kestrix::FuelState::GetInstance())
      tank->AddAmount(static_cast<std::int8_t>(std::min<int>(fuel, 127)));
  };
  rewards.addCoins = [&room](std::uint16_t coins) { AddRoomCoins(room.engine().ActiveScene(), coins); };
}
