/*
 * Answers the menus' questions about the player from a snapshot that `Refresh` takes: the
 * handed-in facts and the trophy tally. The unlock checks read that snapshot, while track records
 * are fetched from the settings on each call. A new record therefore shows in `EarnedTrophy` at
 * once, but in the tally only after the next `Refresh`.
 */
#include "menus/menu_player.h"

#include <algorithm>

#include "progress/game_settings.h"
#include "startup/player_state.h"

namespace Redirar {

// A wallet set before creation is kept. The first refresh runs here, so the tally is filled before
// the menus ask for it.
void MenuPlayer::OnCreate() {
  if (!wallet) wallet = GameSettings::GetInstance().Wallet();
  Refresh();
}

void MenuPlayer::Refresh() {
  if (facts_) current_ = facts_();
  // Starts from zero, so repeated refreshes do not count a track twice.
  tally_ = Trophies();
  if (tracks)
    for (const TrackData& track : tracks->getEnabledTracks()) {
      const TrophyType earned = EarnedTrophy(track);
      if (earned == TrophyType::Empty) continue;
      // Relies on the numeric order of `TrophyType`: a value of 2 adds one each to bronze, silver
      // and gold, but not to platinum.
      const int best = static_cast<int>(earned);
      tally_.bronze.earned += 1;
      if (best >= 1) tally_.silver.earned += 1;
      if (best >= 2) tally_.gold.earned += 1;
      if (best >= 3) tally_.platinum.earned += 1;
    }
  // Trophies the server holds without a stored time behind them (an operator's grant)
  // count as well: per kind, the larger of the two tallies. Offline the server's is empty.
  if (const Kestrix::PlayerState* state = Kestrix::PlayerState::GetInstance()) {
    // Takes the maximum, not the sum, since both sides may know the same trophy: 5 from records
    // and 3 from the server give 5.
    const Trophies& server = state->GetTrophies();
    auto atLeast = [](PlayerTrophy& mine, const PlayerTrophy& theirs) { mine.earned = std::max(mine.earned, theirs.earned); };
    atLeast(tally_.bronze, server.bronze);
    atLeast(tally_.silver, server.silver);
    atLeast(tally_.gold, server.gold);
    atLeast(tally_.platinum, server.platinum);
  }
}

Statistic MenuPlayer::GetTrackStats(const std::string& scene) const {
  return GameSettings::GetInstance().getTrackStatistic(scene);
}

// A stored time of zero or less counts as no record and never reaches the trophy times.
TrophyType MenuPlayer::EarnedTrophy(const TrackData& track) const {
  const Statistic stats = GetTrackStats(track.scene);
  if (stats.RoundTime <= 0) return TrophyType::Empty;
  return track.trophyTimes.currentTrophy(TrackTime(stats.RoundTime)).type();
}

bool MenuPlayer::HasUnlockedTrack(const TrackData& track) const {
  if (track.unlocked) return true;
  const auto& ids = current_.unlockedTracks;
  return std::find(ids.begin(), ids.end(), track.id) != ids.end();
}

// Reaching the requirement exactly is enough, and a requirement of 0 is open to everyone. The
// bought ids matter only below it.
bool MenuPlayer::HasUnlockedDifficulty(const Difficulty& difficulty) const {
  if (difficulty.trophyRequirement <= TrophyCount()) return true;
  const auto& ids = current_.unlockedDifficulties;
  return std::find(ids.begin(), ids.end(), difficulty.id) != ids.end();
}

}  // namespace Redirar
