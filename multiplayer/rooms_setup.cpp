/*
 * Fills in the race's callbacks so that it reads the player's time and splits and the leader's
 * splits from the room state, and gives that state's object one rewards component that pays out
 * fuel and coins. The race callbacks look the room state up each time they run, so they answer
 * false or 0 when there is none.
 */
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

namespace {

std::uint32_t Me() { return static_cast<std::uint32_t>(Redirar::Api::GetInstance().UserId()); }

const MultiplayerGameState* Room() {
  return MultiplayerGameState::HasInstance() ? &MultiplayerGameState::GetInstance() : nullptr;
}

}  // namespace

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
  // A second call sets the race callbacks again but stops here, so the room state never gets a
  // second rewards component from this function.
  if (room.gameObject().GetComponent<MultiplayerRewardsBehaviour>()) return;
  auto& rewards = room.gameObject().AddComponent<MultiplayerRewardsBehaviour>();
  rewards.fuel = [](std::int16_t reported, std::uint8_t won) {
    Kestrix::FuelState* tank = Kestrix::FuelState::GetInstance();
    if (!tank) return;
    // A reported level of 0 or more replaces the tank's, capped at 255, so 300 becomes 255. With a
    // negative one the fuel won is added instead, capped at 127 to fit the signed byte.
    if (reported >= 0) tank->SetAmount(static_cast<std::uint8_t>(std::min<int>(reported, 255)));
    else if (won > 0) tank->AddAmount(static_cast<std::int8_t>(std::min<int>(won, 127)));
  };
  // Every scene's player shares the one wallet, so whichever scene is up shows the coins.
  rewards.coins = [](std::int64_t reported, std::uint16_t won) {
    GameSettings& settings = GameSettings::GetInstance();
    settings.Wallet()->Settle(reported, won);
    settings.SaveProfile();
  };
}
