/*
 * Asks the server for the room's times and, when the reply fits the current room, rebuilds four
 * maps keyed by user id and hands them together to the room state.
 */
#include "multiplayer/fetch_multiplayer_times_behaviour.h"

#include "api/api.h"
#include "api/room_records.h"
#include "multiplayer/multiplayer_game_state.h"

void FetchMultiplayerTimesBehaviour::FetchTimes() {
  MultiplayerGameState& state = MultiplayerGameState::GetInstance();
  const std::uint32_t room = state.GetRoomId();
  Redirar::Api::GetInstance().RoomRaceTimes(room, liveness_.Guard([this, room](const auto& reply) {
    MultiplayerGameState& state = MultiplayerGameState::GetInstance();
    // The player may have changed rooms while the request was under way; a late reply must not
    // overwrite the new room's times.
    if (reply.ok() && state.GetRoomId() == room) {
      times.clear();
      splits.clear();
      positions.clear();
      ghosts.clear();
      for (const auto& t : reply->times) {
        const auto id = static_cast<std::uint32_t>(t.user.id);
        times[id] = t.time;
        splits[id] = t.split_times;
        positions[id] = t.position;
        ghosts[id] = t.ghost;
      }
      state.SetRaceTimes(times, splits, positions, ghosts);
    }
    OnTimesFetched();
  }));
}
