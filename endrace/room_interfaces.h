#pragma once
// What the end of a race needs of a multiplayer room. The rooms themselves live in the
// multiplayer subsystem, which implements these; a solo race has no room state.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "model/track_price.h"
#include "model/track_time.h"

// The room result the multiplayer results screen shows.
struct MultiplayerEndData {
  TrackRank placement = TrackRank::CreateEmpty();
  std::uint32_t coinsBefore = 0, coinsAfter = 0, fuelBefore = 0, fuelAfter = 0;
  TrackRank worldBefore = TrackRank::CreateEmpty(), worldAfter = TrackRank::CreateEmpty();
  std::uint64_t worldPlayers = 0;
  TrackRank nationalBefore = TrackRank::CreateEmpty(), nationalAfter = TrackRank::CreateEmpty();
  std::uint64_t nationalPlayers = 0;
  std::string nationalFlag;
};

class RoomState {
 public:
  virtual ~RoomState() = default;
  // A room's track is loaded: this race is the room's.
  virtual bool HasLoadedTrack() const = 0;
  virtual bool HasFinished() const = 0;
  virtual std::uint32_t RoomId() const = 0;
  // The player's time in the room so far, empty before the first.
  virtual TrackTime PlayerTime() const = 0;
  virtual TrackTime LeaderTime() const = 0;
  // The player's place in the room and the point rankings before and after it.
  virtual MultiplayerEndData Result() const = 0;
  // Raised when the room's race window closes.
  virtual engine::Event<>& OnRaceEnd() = 0;
};

// What became of a time sent to the room.
struct RoomTimeAnswer {
  bool kept = false;      // the server took it, and it is the player's best in the room
  bool accepted = false;  // the server answered 201
  std::int32_t code = 0;
  std::string message;    // for the player when not accepted
};

class RoomTimeSender {
 public:
  virtual ~RoomTimeSender() = default;
  // Sends the player's time (ms) with its splits and its ghost (Base64 ghost file);
  // `answered` hears what became of it.
  virtual void SendTime(std::int64_t milliseconds, std::vector<std::int64_t> splits, std::string ghost,
                        std::function<void(const RoomTimeAnswer&)> answered) = 0;
};

class RoomTimeFetcher {
 public:
  virtual ~RoomTimeFetcher() = default;
  virtual void FetchTimes(std::function<void()> fetched) = 0;
};

class RoomFinisher {
 public:
  virtual ~RoomFinisher() = default;
  virtual void FinishRoom(std::function<void()> finished) = 0;
};
