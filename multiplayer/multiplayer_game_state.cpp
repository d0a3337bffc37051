/*
 * Turns room records, times replies and results into one room state and tells the screens through
 * events. SetRoom comes first, as its size decides when SetPlayers calls the room full; SetTimes
 * then starts the one timer, which TimerChanged and TimerDone use for the countdown and afterwards
 * for the window. SetRaceTimes and SetResults write into the rows SetPlayers made, so a player
 * missing from that list gets nothing.
 */
#include "multiplayer/multiplayer_game_state.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <stdexcept>

#include "engine/game_object.h"
#include "ghosts/ghost_decoder.h"
#include "multiplayer/seconds_countdown_behaviour.h"

void MultiplayerGameState::OnSingletonCreate() {
  timer = gameObject().GetComponent<SecondsCountdownBehaviour>();
  if (!timer) timer = &gameObject().AddComponent<SecondsCountdownBehaviour>();
  decoder = gameObject().GetComponent<GhostDecoderBehaviour>();
  if (!decoder) decoder = &gameObject().AddComponent<GhostDecoderBehaviour>();
  timer->OnChange.Subscribe([this](std::int32_t seconds) { TimerChanged(seconds); });
  timer->OnDone.Subscribe([this] { TimerDone(); });
}

void MultiplayerGameState::SetRoom(std::uint32_t id, std::uint8_t roomSize, std::uint32_t windowLength) {
  if (id != roomId) {
    roomId = id;
    size = roomSize;
    length = windowLength;
    time = 0;
    countdown = 0;
    raceStart = raceEnd = 0;
    players.clear();
    results.clear();
    worldRank.reset();
    nationalRank.reset();
    track.reset();
    full = started = finished = false;
    // A countdown left from the previous room would otherwise run on and open this one's window
    // once it had filled.
    timer->StopCountdown();
  }
  OnLobbySize(size);
}

void MultiplayerGameState::SetPlayers(std::vector<LobbyPlayer> list) {
  // The new rows replace the old ones whole, times, splits and ghosts included, until SetRaceTimes
  // fills them again.
  players = std::move(list);
  OnPlayerUpdate(players);
  // `full` is set once per room, so later lists do not fire OnFullLobby again; the size check
  // keeps an empty list from filling a room of size 0.
  if (!full && size > 0 && players.size() == size) {
    full = true;
    OnFullLobby();
  }
}

void MultiplayerGameState::SetTrack(std::optional<TrackData> roomTrack) {
  track = std::move(roomTrack);
  OnTrack(track);
}

void MultiplayerGameState::SetTimes(std::int64_t now, const Redirar::RoomResponseData& room) {
  if (room.race_start_time == 0 || room.race_end_time == 0) return;
  if (raceStart != 0 || raceEnd != 0) return;
  // Only differences between the record's own clock values count: with a local now of 13 and a
  // record of now 1000, start 1007 and end 1307, the window runs from 13 + 7 = 20 to 13 + 307 =
  // 320.
  const std::int64_t start = now + (room.race_start_time - room.now);
  const std::int64_t end = now + (room.race_end_time - room.now);
  raceStart = static_cast<double>(start);
  raceEnd = static_cast<double>(end);
  const std::int64_t toStart = start > now ? start - now : 0;
  const std::int64_t toEnd = std::max<std::int64_t>(0, end - now);
  countdown = static_cast<std::uint8_t>(std::min<std::int64_t>(toStart, 255));
  // Before the window opens this includes the wait, 307 in that example; StartRace then sets it to
  // the room's length.
  time = static_cast<std::uint32_t>(toEnd);
  if (toStart > 0) {
    timer->StartCountdown(static_cast<std::int32_t>(toStart));
    // The lobby shows the countdown from the first second, not from the first tick.
    if (full) OnCountdownChange(countdown);
    return;
  }
  // The window is already open: a record of now 1000, start 970 and end 1270 leaves 270 s, so the
  // timer runs for that rest and not for the full length.
  started = true;
  finished = toEnd == 0;  // the lobby's check closes a room found after its window
  if (finished) return;
  timer->StartCountdown(static_cast<std::int32_t>(toEnd));
  OnRaceInProgress();
}

void MultiplayerGameState::SetRaceTimes(const std::map<std::uint32_t, std::int64_t>& times,
                                        const std::map<std::uint32_t, std::vector<std::int64_t>>& splits,
                                        const std::map<std::uint32_t, std::uint8_t>& positions,
                                        const std::map<std::uint32_t, std::string>& ghosts) {
  for (LobbyPlayer& player : players) {
    bool better = false;
    if (auto t = times.find(player.id); t != times.end()) {
      const TrackTime time = TrackTime::createFromMilliseconds(t->second);
      // Compared before raceTime is overwritten, since only a better time lets the ghost be
      // decoded; an equal or worse time is still stored.
      better = time < player.raceTime;
      player.raceTime = time;
    }
    if (auto s = splits.find(player.id); s != splits.end()) player.splits = s->second;
    if (auto p = positions.find(player.id); p != positions.end()) player.position = p->second;
    auto g = ghosts.find(player.id);
    if (!better || g == ghosts.end() || g->second.empty()) continue;
    try {
      // When decoding throws, the player keeps the previous ghost and the loop goes on to the
      // others.
      player.ghost = decoder->Decode(g->second);
    } catch (const std::exception& e) {
      spdlog::warn("The ghost of room player {} cannot be read: {}", player.id, e.what());
    }
  }
  OnPlayerUpdate(players);
}

void MultiplayerGameState::SetResults(const std::map<std::uint32_t, MultiplayerResult>& closed,
                                      const Redirar::MultiplayerRanksData& world,
                                      const Redirar::MultiplayerRanksData& national) {
  results = closed;
  for (LobbyPlayer& player : players) {
    auto r = results.find(player.id);
    if (r == results.end()) continue;
    player.position = r->second.position;
    player.raceTime = TrackTime::createFromMilliseconds(r->second.time);
    player.racePoints = r->second.racePoints;
    player.raceFuel = r->second.raceFuel;
    player.raceCoins = r->second.raceCoins;
  }
  // HasResults looks at worldRank, so the ranks are in place before either event fires.
  worldRank = world;
  nationalRank = national;
  OnPlayerUpdate(players);
  OnResults();
}

// The pointer leads into the results map, so do not keep it past the next SetResults or a new
// room.
const MultiplayerResult* MultiplayerGameState::GetPlayersResult(std::uint32_t playerId) const {
  const auto r = results.find(playerId);
  return r == results.end() ? nullptr : &r->second;
}

void MultiplayerGameState::StartRace() {
  started = true;
  time = length;
  timer->StartCountdown(static_cast<std::int32_t>(length));
  OnStartRace(track ? track->id : 0);
}

void MultiplayerGameState::EndRace() {
  finished = true;
  timer->StopCountdown();
  OnEndRace();
}

void MultiplayerGameState::TriggerReload() {
  OnLobbySize(size);
  OnPlayerUpdate(players);
  OnTrack(track);
  OnRemainingTimeChange(time);
}

void MultiplayerGameState::TimerChanged(std::int32_t seconds) {
  if (!full) return;
  if (!started) {
    // Clamped before narrowing: 300 would wrap to 44 in eight bits, while here it becomes 255.
    countdown = static_cast<std::uint8_t>(std::clamp(seconds, 0, 255));
    OnCountdownChange(countdown);
  } else if (!finished) {
    time = static_cast<std::uint32_t>(std::max(0, seconds));
    OnRemainingTimeChange(time);
  }
}

void MultiplayerGameState::TimerDone() {
  if (!full) return;
  // When the countdown runs out, StartRace restarts the same timer for the window, whose end comes
  // back here and calls EndRace.
  if (!started) StartRace();
  else if (!finished) EndRace();
}

// Nobody holds place 1 before the first positions arrive or after a draw, so callers must handle
// nullptr.
const LobbyPlayer* MultiplayerGameState::Leader() const {
  for (const LobbyPlayer& p : players)
    if (p.position == 1) return &p;
  return nullptr;
}

TrackTime MultiplayerGameState::GetBestTime() const {
  const LobbyPlayer* leader = Leader();
  return leader ? leader->raceTime : TrackTime::createEmpty();
}

TrackTime MultiplayerGameState::GetPlayersTime(std::uint32_t playerId) const { return Player(playerId).raceTime; }

// `position` counts from 0; a result of 0 also stands for no leader or a split the leader does not
// have.
std::int64_t MultiplayerGameState::GetBestGap(std::size_t position) const {
  const LobbyPlayer* leader = Leader();
  if (!leader || position >= leader->splits.size()) return 0;
  return leader->splits[position];
}

std::int64_t MultiplayerGameState::GetPlayersGap(std::uint32_t playerId, std::size_t position) const {
  const LobbyPlayer& p = Player(playerId);
  return position < p.splits.size() ? p.splits[position] : 0;
}

TrackRank MultiplayerGameState::GetPlayersPosition(std::uint32_t playerId) const {
  for (const LobbyPlayer& p : players)
    if (p.id == playerId) return TrackRank(p.position);
  return TrackRank::CreateEmpty();
}

bool MultiplayerGameState::HasPlayer(std::uint32_t playerId) const {
  return std::any_of(players.begin(), players.end(), [&](const LobbyPlayer& p) { return p.id == playerId; });
}

// Getters built on this throw for a stranger, so check HasPlayer first; GetPlayersPosition gives
// an empty rank instead.
const LobbyPlayer& MultiplayerGameState::Player(std::uint32_t playerId) const {
  for (const LobbyPlayer& p : players)
    if (p.id == playerId) return p;
  throw std::out_of_range("Player " + std::to_string(playerId) + " is not in the room");
}
