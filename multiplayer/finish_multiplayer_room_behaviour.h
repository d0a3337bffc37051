#pragma once
// Closes the room once its window is over and hands the results to the room state. The
// server may still be settling the room, so a failure is tried again twice, `delay`
// game seconds apart, before OnFail.
#include <cstdint>
#include <map>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "multiplayer/multiplayer_game_state.h"

namespace Redirar {
struct Response;
struct RoomFinishResponseData;
template <class T>
struct Reply;
}  // namespace Redirar

class FinishMultiplayerRoomBehaviour : public engine::BaseBehaviour {
 public:
  void FinishRoom();
  bool finished() const { return finished_; }
  bool draw() const { return draw_; }
  const std::map<std::uint32_t, MultiplayerResult>& results() const { return results_; }

  std::uint8_t maxRetries = 2;
  float delay = 5;
  // The last failure, for the report.
  engine::Event<const Redirar::Response&> OnFail;

 private:
  void Send();
  void Answered(const Redirar::Reply<Redirar::RoomFinishResponseData>& reply);

  std::map<std::uint32_t, MultiplayerResult> results_;
  bool draw_ = false;
  bool finished_ = false;
  std::uint8_t retries = 0;
  engine::Liveness liveness_;
};
