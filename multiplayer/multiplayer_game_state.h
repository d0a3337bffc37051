#pragma once
// MultiplayerGameState: the room the player is in, kept by the process so that the room
// and its timer carry on while a track scene is loaded and the lobby is gone.
//
// The state goes empty → waiting for players → full (countdown) → window open → window
// closed → results. Only a new room id starts it over (SetRoom), so finding the same
// room again after a visit to the menu keeps its countdown. The timer is a real-time
// SecondsCountdownBehaviour on the same object; the state reacts to it only once the
// room is full.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/room_records.h"
#include "engine/event.h"
#include "engine/singleton.h"
#include "model/car_data.h"
#include "progress/track_catalogue.h"
#include "model/track_price.h"
#include "model/track_time.h"

class GhostDecoderBehaviour;
class SecondsCountdownBehaviour;

struct LobbyPlayer {
  std::uint32_t id = 0;
  std::uint32_t country = 0;  // the flag is drawn from the nationalities list
  std::string nickname;
  TrackTime raceTime;  // best time in this room; empty until one is known
  std::vector<std::int64_t> splits;
  std::int32_t points = 0;  // before this room
  std::uint8_t fuel = 0;
  std::int32_t racePoints = 0;
  std::uint8_t raceFuel = 0;
  std::uint16_t raceCoins = 0;
  std::uint8_t position = 0;  // 0: no place
  std::optional<CarDataCollection> ghost;

  std::int32_t GetPoints() const { return std::max(0, points + racePoints); }
  bool Equals(const LobbyPlayer& other) const { return id == other.id; }
};

struct MultiplayerResult {
  std::uint32_t player = 0;
  std::int64_t time = 0;
  std::uint8_t position = 0;
  std::int32_t racePoints = 0;
  std::int32_t totalPoints = 0;
  std::uint8_t raceFuel = 0;
  std::uint16_t raceCoins = 0;
  // What the closed room left the player with, as the server reported it: the tank, and
  // the balance (told to the asking player only). -1 where the reply did not say.
  std::int16_t fuel = -1;
  std::int64_t coins = -1;
};

class MultiplayerGameState : public engine::Singleton<MultiplayerGameState> {
 public:
  void SetRoom(std::uint32_t roomId, std::uint8_t size, std::uint32_t length);
  void SetPlayers(std::vector<LobbyPlayer> players);
  void SetTrack(std::optional<TrackData> track);
  // `now` is the real time since start in whole seconds (rounded up); the others are the
  // room record's clock values. Taken once per room.
  void SetTimes(std::int64_t now, const Redirar::RoomResponseData& room);
  void SetRaceTimes(const std::map<std::uint32_t, std::int64_t>& times,
                    const std::map<std::uint32_t, std::vector<std::int64_t>>& splits,
                    const std::map<std::uint32_t, std::uint8_t>& positions,
                    const std::map<std::uint32_t, std::string>& ghosts);
  void SetResults(const std::map<std::uint32_t, MultiplayerResult>& results, const Redirar::MultiplayerRanksData& world,
                  const Redirar::MultiplayerRanksData& national);
  void StartRace();
  void EndRace();
  void SetTrackLoaded(bool loaded) { trackLoaded = loaded; }
  // Fires the lobby size, players, track and remaining time again for a screen that
  // has just appeared.
  void TriggerReload();

  std::uint32_t GetRoomId() const { return roomId; }
  std::uint8_t GetSize() const { return size; }
  std::uint32_t GetLength() const { return length; }
  std::vector<LobbyPlayer> GetPlayers() const { return players; }
  const std::optional<TrackData>& GetTrack() const { return track; }
  TrackTime GetBestTime() const;
  TrackTime GetPlayersTime(std::uint32_t playerId) const;
  std::int64_t GetBestGap(std::size_t position) const;
  std::int64_t GetPlayersGap(std::uint32_t playerId, std::size_t position) const;
  TrackRank GetPlayersPosition(std::uint32_t playerId) const;
  std::uint8_t GetPlayersFuel(std::uint32_t playerId) const { return Player(playerId).fuel; }
  std::uint8_t GetPlayersRaceFuel(std::uint32_t playerId) const { return Player(playerId).raceFuel; }
  std::uint16_t GetPlayersRaceCoins(std::uint32_t playerId) const { return Player(playerId).raceCoins; }
  std::int32_t GetPlayersRacePoints(std::uint32_t playerId) const { return Player(playerId).racePoints; }
  // The player's result of the closed room; nullptr before the results or without one.
  const MultiplayerResult* GetPlayersResult(std::uint32_t playerId) const;
  bool HasPlayer(std::uint32_t playerId) const;
  std::uint32_t GetWorldRankBefore() const { return worldRank ? worldRank->from : 0; }
  std::uint32_t GetWorldRankAfter() const { return worldRank ? worldRank->to : 0; }
  std::uint64_t GetWorldPlayers() const { return worldRank ? worldRank->total : 0; }
  std::uint32_t GetNationalRankBefore() const { return nationalRank ? nationalRank->from : 0; }
  std::uint32_t GetNationalRankAfter() const { return nationalRank ? nationalRank->to : 0; }
  std::uint64_t GetNationalPlayers() const { return nationalRank ? nationalRank->total : 0; }
  std::uint8_t GetCountdown() const { return countdown; }
  std::uint32_t GetRemainingTime() const { return time; }
  bool IsFull() const { return full; }
  bool IsStarted() const { return started; }
  bool IsFinished() const { return finished; }
  bool HasResults() const { return worldRank.has_value(); }
  bool IsTrackLoaded() const { return trackLoaded; }
  // No interstitial while the player races in an open window.
  bool SkipAdverts() const { return started && trackLoaded && !finished; }

  SecondsCountdownBehaviour& Timer() { return *timer; }

  engine::Event<std::uint8_t> OnLobbySize;
  engine::Event<const std::vector<LobbyPlayer>&> OnPlayerUpdate;
  engine::Event<> OnFullLobby;
  engine::Event<const std::optional<TrackData>&> OnTrack;
  engine::Event<std::uint8_t> OnCountdownChange;
  engine::Event<std::uint32_t> OnRemainingTimeChange;
  engine::Event<std::int32_t> OnStartRace;
  engine::Event<> OnRaceInProgress;
  engine::Event<> OnEndRace;
  engine::Event<> OnResults;

 protected:
  void OnSingletonCreate() override;

 private:
  // Throws std::out_of_range for a player not in the room.
  const LobbyPlayer& Player(std::uint32_t playerId) const;
  const LobbyPlayer* Leader() const;
  void TimerChanged(std::int32_t seconds);
  void TimerDone();

  std::uint32_t roomId = 0;
  std::uint8_t size = 0;
  std::uint32_t length = 0;
  double raceStart = 0, raceEnd = 0;
  std::uint8_t countdown = 0;
  std::uint32_t time = 0;
  std::vector<LobbyPlayer> players;
  std::map<std::uint32_t, MultiplayerResult> results;
  std::optional<Redirar::MultiplayerRanksData> worldRank, nationalRank;
  std::optional<TrackData> track;
  bool full = false;
  bool started = false;
  bool finished = false;
  bool trackLoaded = false;
  SecondsCountdownBehaviour* timer = nullptr;
  GhostDecoderBehaviour* decoder = nullptr;
};
