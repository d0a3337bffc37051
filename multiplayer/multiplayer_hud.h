#pragma once
// The room on the race HUD: the player's place among the room's players, the race
// window's clock, and the gap to each other player at the last split passed (their best
// time until the first split). Every split passed fetches the room's times again, so the
// gaps and the split display compare with the others' freshest laps.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/room_subscriptions.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine
class FetchMultiplayerTimesBehaviour;
class RaceRecords;

class MultiplayerStandingsBehaviour : public engine::BaseBehaviour {
 public:
  engine::Text* display = nullptr;
  std::string format = "{0}/{1}";
  void Show(const std::vector<LobbyPlayer>& players);

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  RoomSubscriptions subscriptions_;
};

class MultiplayerTimeBehaviour : public engine::BaseBehaviour {
 public:
  engine::Text* display = nullptr;
  std::string format = "{0}:{1:02}";
  void Show(std::uint32_t seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  RoomSubscriptions subscriptions_;
};

// One line per other player of the room.
class MultiplayerGapBehaviour : public engine::BaseBehaviour {
 public:
  MultiplayerGapBehaviour(FetchMultiplayerTimesBehaviour* downloader, RaceRecords* records)
      : downloader(downloader), records(records) {}
  std::vector<engine::Text*> names;
  std::vector<engine::Text*> gaps;
  engine::RectTransform* frame = nullptr;  // grows with the lines shown

  // Split `position` (from 1) passed at `seconds`; 0 for none yet.
  void Show(int position, float seconds);

  FetchMultiplayerTimesBehaviour* downloader;
  RaceRecords* records;

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  int lastPosition_ = 0;
  float lastSeconds_ = 0;
  RoomSubscriptions subscriptions_;
};

// "+1.234" slower than the other player at that split, "-0.456" faster.
std::string RoomGapText(float mySeconds, std::int64_t theirMilliseconds);
