/*
 * Closes the current room on the server and turns the answer into results keyed by player id for
 * the room state, resending after a delay while retries are left.
 */
#include "multiplayer/finish_multiplayer_room_behaviour.h"

#include <algorithm>

#include "api/api.h"
#include "api/room_records.h"
#include "engine/routine.h"

void FinishMultiplayerRoomBehaviour::FinishRoom() {
  retries = 0;
  finished_ = false;
  Send();
}

void FinishMultiplayerRoomBehaviour::Send() {
  const std::uint32_t room = MultiplayerGameState::GetInstance().GetRoomId();
  Redirar::Api::GetInstance().FinishRoom(room, liveness_.Guard([this](const auto& r) { Answered(r); }));
}

void FinishMultiplayerRoomBehaviour::Answered(const Redirar::Reply<Redirar::RoomFinishResponseData>& reply) {
  const std::optional<Redirar::RoomFinishResponseData>& data = reply.value;
  if (!reply.ok()) {
    // With maxRetries at 2 the request goes out at most three times: retries counts 0, 1, 2, and
    // the third failure falls through to OnFail.
    if (retries < maxRetries) {
      ++retries;
      StartRoutine([](FinishMultiplayerRoomBehaviour* self) -> engine::Routine {
        co_await engine::WaitSeconds(self->delay);
        self->Send();
      }(this));
      return;
    }
    finished_ = true;
    OnFail(reply);
    return;
  }
  // all_of is true for an empty list, so without the emptiness test a room with no results would
  // count as a draw. One player who finished is enough to make it no draw.
  draw_ = !data->results.empty() &&
          std::all_of(data->results.begin(), data->results.end(), [](const auto& r) { return r.dnf; });
  results_.clear();
  const auto me = Redirar::Api::GetInstance().UserId();
  for (const auto& r : data->results) {
    MultiplayerResult result;
    result.player = static_cast<std::uint32_t>(r.user.id);
    result.time = r.time;
    result.position = draw_ ? 0 : r.place;
    result.racePoints = r.race_points;
    result.totalPoints = r.total_points;
    result.raceFuel = r.race_fuel;
    result.raceCoins = r.race_coins;
    // A result names its player by their record, which holds the tank as it now stands.
    if (r.user.id != 0) result.fuel = r.user.fuel;
    if (r.user.id == me) result.coins = data->coins;
    results_[result.player] = result;
  }
  MultiplayerGameState::GetInstance().SetResults(results_, data->world_rank, data->national_rank);
  finished_ = true;
}
