#pragma once
// Closes the room once its window is over and hands the results to the room state. The
// server may still be settling the room, so a failure is tried again twice, `delay`
// game seconds apart, before OnFail.
#include <cstdint>
#include <map>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/reply_guard.h"

class FinishMultiplayerRoomBehaviour : public engine::BaseBehaviour {
 public:
  void FinishRoom();
  bool finished() const { return finished_; }
  bool draw() const { return draw_; }
  const std::map<std::uint32_t, MultiplayerResult>& results() const { return results_; }

  std::uint8_t maxRetries = 2;
  float delay = 5;
  // The last failure's code and body, for the report.
  engine::Event<std::int32_t, const std::string&> OnFail;

 private:
  void Send();
  void Answered(const Redirar::Response& reply);

  std::map<std::uint32_t, MultiplayerResult> results_;
  bool draw_ = false;
  bool finished_ = false;
  std::uint8_t retries = 0;
  ReplyGuard guard_;
};
