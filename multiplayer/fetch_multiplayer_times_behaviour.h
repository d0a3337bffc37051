#pragma once
// Downloads the room's best times (with their splits, places and ghosts) into the room
// state. Polls may overlap; each reply applies its own data.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"

class MultiplayerGameState;

class FetchMultiplayerTimesBehaviour : public engine::BaseBehaviour {
 public:
  void FetchTimes();
  // Fires after every reply, whatever became of the request.
  engine::Event<> OnTimesFetched;

 private:
  std::map<std::uint32_t, std::int64_t> times;
  std::map<std::uint32_t, std::vector<std::int64_t>> splits;
  std::map<std::uint32_t, std::uint8_t> positions;
  std::map<std::uint32_t, std::string> ghosts;
  engine::Liveness liveness_;
};
