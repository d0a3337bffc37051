/*
 * Owns the one player state of the process and holds its less simple updates. CreateFromServer
 * builds a complete state from the server's values and then makes it the current one, which
 * GetInstance hands out. The other methods keep the maxima in step with points and wins, and work
 * out the account's age from a stored age and clock reading.
 */
#include "startup/player_state.h"

#include <algorithm>
#include <cmath>

namespace Kestrix {

namespace {
std::unique_ptr<PlayerState> current;
}  // namespace

PlayerState* PlayerState::GetInstance() { return current.get(); }

PlayerState& PlayerState::CreateFromServer(std::string nickname, const std::vector<std::uint32_t>& unlockedDifficulties,
                                           std::int32_t points, std::int32_t maxPoints, std::uint32_t multiplayerRaces,
                                           std::uint32_t wins, std::uint32_t winStreak, std::uint32_t maxWinStreak,
                                           float now, std::uint16_t dailyBonusCount, std::uint32_t dailyBonusReward,
                                           const Trophies& trophies, const std::vector<std::uint32_t>& decals,
                                           const std::vector<std::uint32_t>& colors,
                                           const std::vector<std::uint32_t>& addons, const Customization& skins,
                                           std::uint64_t registered) {
  // Filled in completely before it becomes current, so GetInstance does not return a half-filled
  // state. The race-count event raised on the way has no subscribers yet.
  auto state = std::make_unique<PlayerState>();
  state->nickname = std::move(nickname);
  state->SetUnlockedDifficulties(unlockedDifficulties);
  state->points = points;
  state->maxPoints = maxPoints;
  state->SetMultiplayerRaces(multiplayerRaces);
  state->wins = wins;
  state->winStreak = winStreak;
  state->maxWinStreak = maxWinStreak;
  state->SetRegisteredTime(registered, now);
  state->dailyBonusCount = dailyBonusCount;
  state->dailyBonusReward = dailyBonusReward;
  state->trophies = trophies;
  state->SetUnlockedDecals(decals);
  state->SetUnlockedColors(colors);
  state->SetUnlockedAddons(addons);
  state->skins = skins;
  // Destroys the previous state, so pointers and references to it end here.
  current = std::move(state);
  return *current;
}

bool PlayerState::Contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void PlayerState::AddPoints(std::int32_t delta) {
  // With 30 points, a delta of -50 gives 0, and the maximum stays.
  points = std::max(points + delta, 0);
  if (points > maxPoints) maxPoints = points;
}

void PlayerState::SetMultiplayerRaces(std::uint32_t value) {
  multiplayerRaces = value;
  // Raised on every call, even if the count is unchanged.
  OnMultiplayerRacesChange.Invoke();
}

void PlayerState::AddWin() {
  ++wins;
  ++winStreak;
  // The maximum is kept apart because AddLose sets the current streak back to 0.
  if (winStreak > maxWinStreak) maxWinStreak = winStreak;
}

std::uint64_t PlayerState::GetRegisteredTime(float now) const {
  // An age of 100 set at 5.5 and read at 8.0 gives floor(2.5) = 2, so 102. A `now` before the
  // stored time adds nothing, which keeps the unsigned sum from wrapping.
  const double since = std::floor(static_cast<double>(now) - static_cast<double>(timeSinceStartup));
  return registeredTime + (since > 0 ? static_cast<std::uint64_t>(since) : 0);
}

}  // namespace Kestrix
