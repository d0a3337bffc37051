/*
 * Once the room's results arrive, reads the player's own row and result from MultiplayerGameState
 * and passes them to the fuel and coin hooks, the session and the player state.
 */
#include "multiplayer/multiplayer_rewards_behaviour.h"

#include "api/api.h"
#include "multiplayer/multiplayer_game_state.h"
#include "model/session.h"
#include "startup/player_state.h"

void MultiplayerRewardsBehaviour::OnEnable() {
  token_ = MultiplayerGameState::GetInstance().OnResults.Subscribe([this] { AddRewards(); });
  subscribed_ = true;
}

void MultiplayerRewardsBehaviour::OnDisable() {
  // The room state may already be gone when this is disabled, so it is asked only while an
  // instance exists.
  if (subscribed_ && MultiplayerGameState::HasInstance()) MultiplayerGameState::GetInstance().OnResults.Unsubscribe(token_);
  subscribed_ = false;
}

void MultiplayerRewardsBehaviour::AddRewards() {
  const MultiplayerGameState& room = MultiplayerGameState::GetInstance();
  const auto me = static_cast<std::uint32_t>(Redirar::Api::GetInstance().UserId());
  // The getters below throw for a player who is not in the room.
  if (!room.HasPlayer(me)) return;
  const std::int32_t points = room.GetPlayersRacePoints(me);
  const MultiplayerResult* result = room.GetPlayersResult(me);
  if (fuel) fuel(result ? result->fuel : std::int16_t{-1}, room.GetPlayersRaceFuel(me));
  if (coins) coins(result ? result->coins : std::int64_t{-1}, room.GetPlayersRaceCoins(me));
  auto& session = Kestrix::Saves::Session::GetInstance();
  // Zero points count as a loss, here and in the player state alike.
  if (points > 0) session.MultiplayerWin();
  else session.MultiplayerLoss();
  Kestrix::PlayerState* player = Kestrix::PlayerState::GetInstance();
  if (!player) return;
  player->AddPoints(points);
  player->AddMultiplayerRace();
  if (points > 0) player->AddWin();
  else player->AddLose();
}
