/*
 * Turns the room's state into the strings and the player order that its screens show. Nothing is
 * kept between calls, so a text can be asked for again whenever the room changes. Standing and
 * Ranked both read position 0 as having no place.
 */
#include "multiplayer/room_texts.h"

#include <fmt/format.h>

#include <algorithm>

namespace RoomTexts {

std::string Countdown(std::uint32_t seconds) { return fmt::format("0:{:02}", seconds); }

std::string RemainingTime(std::uint32_t seconds) {
  if (seconds == 0) return "Race ended";
  return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::string RacePoints(std::int32_t points) {
  if (points > 0) return fmt::format("+{}", points);
  return fmt::format("{}", points);
}

std::string LobbyTitle(const MultiplayerGameState& room) {
  if (!room.IsFull() && !room.IsStarted() && !room.IsFinished()) return kWaitingForPlayers;
  if (room.IsFull() && !room.IsStarted()) return kStartCountdown;
  if (room.IsStarted() && !room.IsFinished()) return kRaceInProgress;
  if (room.IsFinished()) return kRaceEnded;
  return kLobbyTitle;
}

std::string TimeInfo(const MultiplayerGameState& room) {
  if (!room.IsStarted()) return "Not started";
  return RemainingTime(room.GetRemainingTime());
}

std::string Standing(const std::vector<LobbyPlayer>& players, std::uint32_t playerId, const std::string& format) {
  std::uint32_t place = 0, placed = 0;
  for (const LobbyPlayer& p : players) {
    if (p.position != 0) ++placed;
    if (p.id == playerId) place = p.position;
  }
  // With two players placed, one without a place is shown as third. Several such players all get
  // that same number.
  if (place == 0 && placed > 0) place = placed + 1;
  auto number = [](std::uint32_t n) { return n == 0 ? std::string("-") : std::to_string(n); };
  // The pattern arrives at run time, so fmt cannot check it while compiling; a malformed one
  // throws fmt::format_error. Both arguments are strings, so number specifiers do not fit.
  return fmt::format(fmt::runtime(format), number(place), number(static_cast<std::uint32_t>(players.size())));
}

std::vector<LobbyPlayer> Ranked(std::vector<LobbyPlayer> players) {
  std::stable_sort(players.begin(), players.end(), [](const LobbyPlayer& a, const LobbyPlayer& b) {
    // A place is at most 255, so 256 sorts players without one behind every placed player. The
    // stable sort keeps equal entries in the order they came.
    const unsigned pa = a.position == 0 ? 256u : a.position, pb = b.position == 0 ? 256u : b.position;
    return pa < pb;
  });
  return players;
}

}  // namespace RoomTexts
