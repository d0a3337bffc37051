/*
 * Fills the texts of two menu screens from the player object. Each Show refreshes the player
 * first, then reads its facts and walks the enabled tracks, growing newline-joined strings that
 * become columns of text. Neighbouring columns are separate text objects, so a row lines up only
 * if both strings gain a line in the same step. A text that was not set is skipped, and without a
 * player the screen keeps what it showed.
 */
#include "menus/player_screens.h"

#include "engine/ui/graphic.h"
#include "menus/menu_player.h"
#include "widgets/menu_style.h"

namespace Redirar {

void TrophiesScreenBehaviour::Show() {
  if (!player) return;
  player->Refresh();
  const Trophies tally = player->Tally();
  // The order has to follow counts, which runs from bronze to platinum.
  const std::uint32_t kinds[4] = {tally.bronze.earned, tally.silver.earned, tally.gold.earned, tally.platinum.earned};
  for (int i = 0; i < 4; ++i)
    if (counts[i]) counts[i]->text = std::to_string(kinds[i]);
  if (total) total->text = std::to_string(tally.total()) + " trophies won";
  if (player->tracks) {
    // Inside this block kinds is a column of text and hides the array above.
    std::string names, kinds;
    for (const TrackData& t : player->tracks->getEnabledTracks()) {
      const TrophyType earned = player->EarnedTrophy(t);
      names += t.name + "\n";
      // A track without a trophy still gets a line, a dash, or every later trophy would slip up
      // beside the wrong track.
      kinds += (earned == TrophyType::Empty ? std::string("—") : TrophyName(earned)) + "\n";
    }
    if (trackNames) trackNames->text = names;
    if (trackTrophies) trackTrophies->text = kinds;
  }
}

void ProfileScreenBehaviour::Show() {
  if (!player) return;
  player->Refresh();
  const MenuPlayerFacts& f = player->Facts();
  if (nickname) nickname->text = f.nickname.empty() ? "Driver" : f.nickname;
  int open = 0, raced = 0;
  std::string names, times;
  if (player->tracks)
    for (const TrackData& t : player->tracks->getEnabledTracks()) {
      open += player->HasUnlockedTrack(t) ? 1 : 0;
      const Statistic s = player->GetTrackStats(t.scene);
      // A time of 0 or less means no finished round: the track adds to neither column and is not
      // counted as raced.
      if (s.RoundTime > 0) {
        ++raced;
        names += t.name + "\n";
        times += TrackTime(s.RoundTime).ToString() + "\n";
      }
    }
  // These five captions and the five values below are matched by position alone, so change them
  // together.
  if (factNames) factNames->text = "Country\nCoins\nTrophies\nTracks open\nTracks raced";
  if (factValues)
    factValues->text = (f.country.empty() ? std::string("—") : f.country) + "\n" + MenuStyle::Thousands(player->Coins()) + "\n" +
                       std::to_string(player->TrophyCount()) + "\n" + std::to_string(open) + "\n" +
                       std::to_string(raced);
  if (bestNames) bestNames->text = names.empty() ? "No best times yet: race a track to set one." : names;
  if (bestTimes) bestTimes->text = times;
}

}  // namespace Redirar
