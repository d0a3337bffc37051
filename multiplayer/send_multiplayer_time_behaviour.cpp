/*
 * Sends a lap's time to the current room and turns the server's reply into one answer for the
 * caller. SendRaceTime calls Send with the retry flag off; Send may repeat itself once with the
 * flag on, and otherwise fills in the answer from the outcome.
 */
#include "multiplayer/send_multiplayer_time_behaviour.h"

#include "api/api.h"
#include "multiplayer/fetch_multiplayer_times_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/room_texts.h"

void SendMultiplayerTimeBehaviour::SendRaceTime(std::int64_t milliseconds, std::vector<std::int64_t> splits,
                                                std::string ghost, std::function<void(const RoomTimeAnswer&)> answered) {
  Send(milliseconds, std::move(splits), std::move(ghost), std::move(answered), false);
}

void SendMultiplayerTimeBehaviour::Send(std::int64_t milliseconds, std::vector<std::int64_t> splits, std::string ghost,
                                        std::function<void(const RoomTimeAnswer&)> answered, bool retried) {
  const MultiplayerGameState& state = MultiplayerGameState::GetInstance();
  Redirar::Api::GetInstance().RoomRaceTime(
      state.GetRoomId(), milliseconds, splits, ghost,
      liveness_.Guard([this, milliseconds, splits, ghost, retried, answered = std::move(answered)](
                          const Redirar::Reply<Redirar::RoomRaceTimeKeptData>& reply) {
        const MultiplayerGameState& state = MultiplayerGameState::GetInstance();
        // A connection the server closed while the lap was driven fails without an answer;
        // the room keeps only a player's best, so sending the same time again is harmless.
        if (reply.outcome == Redirar::ApiOutcome::Unreachable && !retried && !state.IsFinished())
          return Send(milliseconds, splits, ghost, answered, true);
        RoomTimeAnswer answer;
        answer.code = reply.code;
        switch (reply.outcome) {
          case Redirar::ApiOutcome::Ok:
            answer.accepted = true;
            answer.kept = reply->kept;
            if (downloader) downloader->FetchTimes();  // the room's places move with this time
            break;
          case Redirar::ApiOutcome::Unreachable:
          case Redirar::ApiOutcome::Offline:
            answer.message = RoomTexts::kServerDown;
            break;
          case Redirar::ApiOutcome::Refused:
            // A refusal is put down to the closed window if the room has finished, or if it has
            // started and the server gives exactly this reason. Should the server's wording
            // differ, the player sees the general refusal with that reason attached.
            if (state.IsFinished() || (state.IsStarted() && reply.reason == "the race window is not open"))
              answer.message = RoomTexts::kWindowClosed;
            else
              answer.message = std::string(RoomTexts::kTimeRefused) + ": " + reply.reason + ".";
            break;
        }
        if (answered) answered(answer);
      }));
}
