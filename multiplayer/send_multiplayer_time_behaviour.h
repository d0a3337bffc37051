#pragma once
// Sends the player's room time and says what became of it, in words the player is shown
// when the room did not take it. The lobby's controller and a room's track scene both
// send through one of these, so the answers read the same wherever the lap was driven.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "endrace/room_interfaces.h"
#include "engine/base_behaviour.h"
#include "engine/liveness.h"

class FetchMultiplayerTimesBehaviour;

class SendMultiplayerTimeBehaviour : public engine::BaseBehaviour {
 public:
  // Sends the time (ms), its splits and its ghost (Base64 ghost file) to the current
  // room. A send that got no answer at all is tried once more while the room is open.
  // `answered` hears the outcome once, unless this component is gone by then.
  void SendRaceTime(std::int64_t milliseconds, std::vector<std::int64_t> splits, std::string ghost,
                    std::function<void(const RoomTimeAnswer&)> answered);

  // When set, a time the room took refreshes the room's times at once (the lobby, where
  // nothing else asks); the track scene fetches them itself after the answer.
  FetchMultiplayerTimesBehaviour* downloader = nullptr;

 private:
  void Send(std::int64_t milliseconds, std::vector<std::int64_t> splits, std::string ghost,
            std::function<void(const RoomTimeAnswer&)> answered, bool retried);
  engine::Liveness liveness_;
};
