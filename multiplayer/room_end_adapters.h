#pragma once
// The end of a race sees the room through four small interfaces; these are them over the
// room state and the lobby's own time sender, time fetcher and room finisher, which a
// room's track scene carries on an object of its own.
#include "endrace/room_interfaces.h"

class MultiplayerGameState;
class FetchMultiplayerTimesBehaviour;
class FinishMultiplayerRoomBehaviour;
class SendMultiplayerTimeBehaviour;

class RoomStateView : public RoomState {
 public:
  explicit RoomStateView(MultiplayerGameState& state) : state_(state) {}
  bool HasLoadedTrack() const override;
  bool HasFinished() const override;
  std::uint32_t RoomId() const override;
  TrackTime PlayerTime() const override;
  TrackTime LeaderTime() const override;
  MultiplayerEndData Result() const override;
  engine::Event<>& OnRaceEnd() override;

 private:
  MultiplayerGameState& state_;
};

class RoomTimesFetch : public RoomTimeFetcher {
 public:
  explicit RoomTimesFetch(FetchMultiplayerTimesBehaviour& downloader) : downloader_(downloader) {}
  // Every listener the fetcher had is replaced by `fetched`, which hears the next reply.
  void FetchTimes(std::function<void()> fetched) override;

 private:
  FetchMultiplayerTimesBehaviour& downloader_;
};

class RoomTimeSend : public RoomTimeSender {
 public:
  explicit RoomTimeSend(SendMultiplayerTimeBehaviour& sender) : sender_(sender) {}
  void SendTime(std::int64_t milliseconds, std::vector<std::int64_t> splits, std::string ghost,
                std::function<void(const RoomTimeAnswer&)> answered) override;

 private:
  SendMultiplayerTimeBehaviour& sender_;
};

class RoomFinish : public RoomFinisher {
 public:
  explicit RoomFinish(FinishMultiplayerRoomBehaviour& finisher) : finisher_(finisher) {}
  // `finished` runs once the room's results are in, or once closing it has failed for good.
  void FinishRoom(std::function<void()> finished) override;

 private:
  FinishMultiplayerRoomBehaviour& finisher_;
};
