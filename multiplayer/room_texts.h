#pragma once
// The texts of the room screens: the lobby's countdown and window clock, a row's race
// points, the race HUD's place, the standings a headless player reads, and the answers
// the player is shown when the room cannot be joined, raced or closed.
#include <cstdint>
#include <string>
#include <vector>

#include "multiplayer/multiplayer_game_state.h"

namespace RoomTexts {

inline constexpr const char* kNotEnoughFuel = "Not enough fuel for a multiplayer race. Refuel and try again.";
inline constexpr const char* kNoRoomFound = "No multiplayer room could be found. Try again later.";
inline constexpr const char* kCloseRoomFailed = "The room's results could not be fetched. Try again later.";
inline constexpr const char* kServerDown = "The game server cannot be reached. Check your connection and try again.";
inline constexpr const char* kRoomFull = "The room is full: its race is already scheduled, so it cannot be left.";
inline constexpr const char* kWindowClosed = "The room's race window has closed: this time does not count.";
inline constexpr const char* kTimeRefused = "The room did not take this time";

inline constexpr const char* kWaitingForPlayers = "Waiting for players";
inline constexpr const char* kStartCountdown = "The race starts soon";
inline constexpr const char* kRaceInProgress = "Race in progress";
inline constexpr const char* kRaceEnded = "Race ended";
inline constexpr const char* kLobbyTitle = "Multiplayer lobby";

// "0:07"; a countdown past a minute keeps counting seconds ("0:75").
std::string Countdown(std::uint32_t seconds);
// "Race ended" for 0, else "4:05".
std::string RemainingTime(std::uint32_t seconds);
// "+15", "-5", "0".
std::string RacePoints(std::int32_t points);
// The title for the room's stage.
std::string LobbyTitle(const MultiplayerGameState& room);
// The lobby's clock line: "Not started" until the window opens.
std::string TimeInfo(const MultiplayerGameState& room);
// "2/4": the player's place among the room's players; a player without a place while
// others have one counts after them, and "-" stands for no place at all.
std::string Standing(const std::vector<LobbyPlayer>& players, std::uint32_t playerId, const std::string& format = "{0}/{1}");
// The lobby's order: by place, players without one last, otherwise the server's order.
std::vector<LobbyPlayer> Ranked(std::vector<LobbyPlayer> players);

}  // namespace RoomTexts
