#pragma once
// LobbyBehaviour: the room's lobby as a screen, in the menus and in the room's track
// scene alike. It draws what the room state holds (the title for the room's stage, the
// track, the window's clock, one row per player in the room's order of places) and
// follows each of its events; the look is the builder's, who hands over the texts and
// buttons. A row without a player shows dashes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/math.h"
#include "multiplayer/multiplayer_game_state.h"
#include "multiplayer/room_subscriptions.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class NationalitiesListBehaviour;

class LobbyPlayerRowBehaviour : public engine::BaseBehaviour {
 public:
  engine::Text* place = nullptr;
  engine::Text* points = nullptr;
  engine::Text* racePoints = nullptr;
  engine::Text* nickname = nullptr;
  engine::Text* raceTime = nullptr;
  engine::Image* flag = nullptr;
  engine::Text* country = nullptr;  // optional: the country's code on the flag, for a flag picture not shipped
  engine::GameObject* racePointsContainer = nullptr;  // optional
  engine::Image* highlight = nullptr;                 // optional: marks the player's own row
  // Points lost are drawn in this; points won keep the colour the row was built with.
  engine::Color lossColor{0.95f, 0.42f, 0.38f, 1};

  void Show(const LobbyPlayer& player, std::uint8_t place, const std::string& flagSprite, const std::string& code,
            bool own);
  void Clear();
  void ShowRacePoints(bool show);

 private:
  std::optional<engine::Color> gainColor_;
};

class LobbyBehaviour : public engine::BaseBehaviour {
 public:
  std::vector<LobbyPlayerRowBehaviour*> rows;
  engine::Text* title = nullptr;
  engine::Text* trackInfo = nullptr;
  engine::Text* timeInfo = nullptr;
  engine::Button* leaveButton = nullptr;
  engine::Button* backButton = nullptr;
  engine::Button* startButton = nullptr;
  engine::Text* startButtonText = nullptr;
  const NationalitiesListBehaviour* nationalities = nullptr;
  std::uint32_t ownId = 0;  // the player's server id, whose row is marked
  // The start button's one action for the room's track; unset: the button does nothing.
  std::function<void(std::int32_t trackId)> startRace;

  engine::EventList<> OnLeave;
  engine::EventList<> OnBack;

  void Refresh();
  void SetCountdown(std::uint8_t seconds);
  void SetRemainingTime(std::uint32_t seconds);
  void LobbySize(std::uint8_t size);
  void SetPlayers(const std::vector<LobbyPlayer>& players);
  void FullLobby();
  void SetTrack(const std::optional<TrackData>& track);
  void RaceStart(std::int32_t trackId);
  void RaceEnd();
  void Results();
  void Reload() { MultiplayerGameState::GetInstance().TriggerReload(); }
  // The lobby of a room race's end: while the window is open the player may race again;
  // once the room is over only the way back is left, with the points each won.
  void RunningResults();
  void FinalResults();
  void DisplayRacePoints();
  void ClearRows();
  void OnClickLeave() { OnLeave.Invoke(); }
  void OnClickBack() { OnBack.Invoke(); }
  void OnClickStart();

  bool StartUsable() const;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  void ShowButtons(bool leave, bool back);
  std::string FlagOf(const LobbyPlayer& player) const;
  std::string CodeOf(const LobbyPlayer& player) const;

  MultiplayerGameState* state_ = nullptr;
  std::uint8_t size_ = 0;
  bool finalResults_ = false;
  RoomSubscriptions subscriptions_;
};
