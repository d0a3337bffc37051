#include "multiplayer/send_multiplayer_time_behaviour.h"

#include <nlohmann/json.hpp>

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
      guard_([this, milliseconds, splits, ghost, retried, answered = std::move(answered)](const Redirar::Response& reply) {
        const MultiplayerGameState& state = MultiplayerGameState::GetInstance();
        // A connection the server closed while the lap was driven fails without an answer;
        // the room keeps only a player's best, so sending the same time again is harmless.
        if (reply.code == 599 && !retried && !state.IsFinished()) return Send(milliseconds, splits, ghost, answered, true);
        RoomTimeAnswer answer;
        answer.code = reply.code;
        if (reply.code == 201) {
          answer.accepted = true;
          const nlohmann::json j = nlohmann::json::parse(reply.body, nullptr, false);
          answer.kept = j.is_object() && j.value("kept", false);
          if (downloader) downloader->FetchTimes();  // the room's places move with this time
        } else if (reply.code == 599 || reply.code == 503) {
          answer.message = RoomTexts::kServerDown;
        } else if (state.IsFinished() || (state.IsStarted() && RoomTexts::RefusalReason(reply.body) == "the race window is not open")) {
          answer.message = RoomTexts::kWindowClosed;
        } else {
          answer.message = std::string(RoomTexts::kTimeRefused) + ": " + RoomTexts::RefusalReason(reply.body) + ".";
        }
        if (answered) answered(answer);
      }));
}
