#pragma once
// MultiplayerBehaviour: the lobby's controller. It finds the room (the server charges
// the room's fuel there), polls it while it fills, then polls the room's times until
// the results are in, leaves it (refunded) while it still fills, closes it when the
// window ends, and sends the player's room times.
//
// The screens it drives are reached through hooks set by whoever builds the lobby (the
// menus, or a headless runner): an unset hook is simply not called. Every failure the
// player must hear about goes through `showError` with its text.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/liveness.h"
#include "multiplayer/fetch_multiplayer_times_behaviour.h"
#include "multiplayer/finish_multiplayer_room_behaviour.h"
#include "multiplayer/send_multiplayer_time_behaviour.h"

class TracksListBehaviour;
class MultiplayerGameState;

namespace Redirar {
struct Response;
struct RoomResponseData;
template <class T>
struct Reply;
}  // namespace Redirar

class MultiplayerBehaviour : public engine::BaseBehaviour {
 public:
  struct Hooks {
    std::function<void(bool)> loading;                  // show or hide the loading indicator
    std::function<void(const std::string&)> showError;  // the error popup
    std::function<void()> exitMultiplayer;              // back out of the multiplayer screens
    std::function<void()> showLobby;
    std::function<void(std::int32_t)> loadTrack;        // the room's track, ghosts off
    std::function<void()> backToMenu;                   // left the room, or just went back
    std::function<void(std::uint8_t)> serverFuel;       // the tank the server holds after the fee or its refund
    std::function<void()> vibrate;                      // the room has filled
    std::function<void(const std::string&)> logException;
    std::function<void(const std::string&)> logScreen;  // a screen view: "Lobby" once a room is found
  };

  using TimeAnswer = RoomTimeAnswer;

  Hooks hooks;
  const TracksListBehaviour* tracksList = nullptr;
  float refreshInterval = 5;

  void FindRoom();
  void LeaveRoom();
  void BackToMenu();
  void CloseRoom();
  // Sends the player's time (ms), its splits and its ghost (Base64 ghost file); a time
  // the room did not take is told through `showError`.
  void SendRaceTime(std::int64_t milliseconds, std::vector<std::int64_t> splits, std::string ghost,
                    std::function<void(const TimeAnswer&)> answered);

  std::uint32_t RoomId() const { return roomId; }
  FetchMultiplayerTimesBehaviour& Downloader() { return *downloader; }
  FinishMultiplayerRoomBehaviour& Finisher() { return *finisher; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  enum class Tick { Room, RaceTimes, None };
  void RoomFound(const Redirar::Reply<Redirar::RoomResponseData>& reply);
  void RoomTick();
  void RoomTicked(const Redirar::Reply<Redirar::RoomResponseData>& reply);
  void RaceTimesOnStart();
  void RoomLeft(const Redirar::Response& reply);
  void CloseRoomFail(const Redirar::Response& failure);
  void CheckMultiplayer();
  void FullLobby();
  void Results();
  void FallbackToMenu(const std::string& error);
  void ApplyRoom(const Redirar::RoomResponseData& room);
  void Call(const std::function<void()>& hook) { if (hook) hook(); }

  MultiplayerGameState* state = nullptr;
  FetchMultiplayerTimesBehaviour* downloader = nullptr;
  FinishMultiplayerRoomBehaviour* finisher = nullptr;
  SendMultiplayerTimeBehaviour* sender = nullptr;
  float timePassed = 0;
  std::uint32_t roomId = 0;
  Tick tick = Tick::None;
  std::vector<engine::EventToken> tokens;
  engine::EventToken failToken = 0;
  engine::Liveness liveness_;
};
