/*
 * Shows a queue of trophy pages and then one information page, driven by a single coroutine.
 * Activate stores the final values, puts the starting ones on screen, fills the queue and starts
 * Timeline, which pages through the queue and then rolls the numbers to the stored values. Skip
 * steers the running timeline through skip_ and page_, and TriggerDone hides the object and
 * reports the end once per activation. Widgets left null are passed over.
 */
#include "endrace/singleplayer_splash_screen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "endrace/rolling_number.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/graphic.h"

namespace {

// Differences travel as unsigned 32-bit values, as the rest of the results do.
std::string Difference(std::uint32_t after, std::uint32_t before) {
  const auto d = static_cast<std::uint32_t>(after - before);
  return d == 0 ? "0" : NumberFormat::Grouped(d);
}

std::string Count(std::uint32_t n) { return n == 0 ? "0" : NumberFormat::Grouped(n); }

engine::Color TrophyColor(TrophyType type) {
  switch (type) {
    case TrophyType::Bronze: return {0.72f, 0.45f, 0.2f, 1};
    case TrophyType::Silver: return {0.78f, 0.8f, 0.84f, 1};
    case TrophyType::Gold: return {0.95f, 0.76f, 0.2f, 1};
    case TrophyType::Platinum: return {0.75f, 0.9f, 0.95f, 1};
    // Zero alpha, so a type without a colour of its own leaves nothing to see.
    default: return {1, 1, 1, 0};
  }
}

}  // namespace

std::string SingleplayerSplashScreen::GetTrophyName(TrophyType type) {
  std::string name = TrophyName(type) + "\nTrophy";
  // The parameter is unsigned char because std::toupper is undefined for negative values, which a
  // plain char can hold.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

std::string SingleplayerSplashScreen::GetTrophySprite(TrophyType type) const {
  switch (type) {
    case TrophyType::Bronze: return bronze;
    case TrophyType::Silver: return silver;
    case TrophyType::Gold: return gold;
    case TrophyType::Platinum: return platinum;
    default: return {};
  }
}

void SingleplayerSplashScreen::Activate(const std::vector<Trophy>& beaten, TrackRank worldBefore, TrackRank worldAfter,
                                        TrackRank nationalBefore, TrackRank nationalAfter, std::uint32_t worldCount,
                                        std::uint32_t nationalCount, const std::string& flag,
                                        std::uint32_t trophiesBefore, std::uint32_t trophiesAfter,
                                        std::uint32_t coinsBefore, std::uint32_t coinsAfter) {
  // Only kept here: the widgets start from the "before" values below, and the Roll steps later
  // count them up to these.
  coins = coinsAfter;
  trophies = trophiesAfter;
  worldRank = worldAfter;
  nationalRank = nationalAfter;
  if (parts.nationalFlag) {
    parts.nationalFlag->sprite = flag;
    // Only a flag there is a picture of; an empty frame tells the player nothing.
    const auto root = engine::ContentDirectory();
    // The flag may be named with or without its extension, so the bare name and the name plus
    // ".png" are both tried.
    parts.nationalFlag->gameObject().SetActive(
        !flag.empty() && (std::filesystem::exists(root / flag) || std::filesystem::exists(root / (flag + ".png"))));
  }
  beatenTrophies.assign(beaten.begin(), beaten.end());
  if (parts.coinsBalance) parts.coinsBalance->SetImmediateNumber(coinsBefore);
  if (parts.coinsAddition) parts.coinsAddition->text = FormatWith(changeFormat, Difference(coinsAfter, coinsBefore));
  if (parts.trophiesCount) parts.trophiesCount->SetImmediateNumber(trophiesBefore);
  if (parts.trophiesAddition)
    parts.trophiesAddition->text = FormatWith(changeFormat, Difference(trophiesAfter, trophiesBefore));
  // A better placement is a smaller number, so the improvement texts subtract new from old: going
  // from 120 to 100 gives 20, shown as "+20" with the default format.
  if (parts.worldPlacement) parts.worldPlacement->SetImmediateNumber(worldBefore.rank);
  // An unchanged placement says nothing rather than "+0".
  if (parts.worldRankImprovement)
    parts.worldRankImprovement->text =
        worldBefore.rank == worldAfter.rank ? "" : FormatWith(changeFormat, Difference(worldBefore.rank, worldAfter.rank));
  if (parts.worldPlayers) parts.worldPlayers->text = FormatWith(playersFormat, Count(worldCount));
  if (parts.nationalPlacement) parts.nationalPlacement->SetImmediateNumber(nationalBefore.rank);
  if (parts.nationalRankImprovement)
    parts.nationalRankImprovement->text =
        nationalBefore.rank == nationalAfter.rank
            ? ""
            : FormatWith(changeFormat, Difference(nationalBefore.rank, nationalAfter.rank));
  if (parts.nationalPlayers) parts.nationalPlayers->text = FormatWith(playersFormat, Count(nationalCount));
  // Must be cleared before the timeline starts: a done_ left over from an earlier showing would
  // make TriggerDone return at once, and OnDone would not fire.
  done_ = skip_ = false;
  gameObject().SetActive(true);
  timeline_ = StartRoutine(Timeline());
}

void SingleplayerSplashScreen::SetTrophy() {
  if (beatenTrophies.empty()) return;
  // A copy, since pop_front destroys the element that front() refers to.
  const Trophy trophy = beatenTrophies.front();
  beatenTrophies.pop_front();
  page_ = TrophyName(trophy.type());
  if (parts.infoPage) parts.infoPage->SetActive(false);
  if (parts.trophyPage) parts.trophyPage->SetActive(true);
  if (parts.trophyName) parts.trophyName->text = GetTrophyName(trophy.type());
  if (parts.trophyImage) {
    const std::string sprite = GetTrophySprite(trophy.type());
    // The trophy's colour tints the picture, and stands in for it where there is none.
    parts.trophyImage->sprite = std::filesystem::exists(engine::ContentDirectory() / sprite) ? sprite : "";
    parts.trophyImage->SetColor(TrophyColor(trophy.type()));
  }
}

void SingleplayerSplashScreen::NextTrophy() {
  if (!beatenTrophies.empty()) return SetTrophy();
  // Skip and the last loop of Timeline compare against this exact text.
  page_ = "Info";
  if (parts.trophyPage) parts.trophyPage->SetActive(false);
  if (parts.infoPage) parts.infoPage->SetActive(true);
}

void SingleplayerSplashScreen::RollRewardNumbers() {
  if (parts.coinsBalance) parts.coinsBalance->SetNumber(coins, 1);
  if (parts.trophiesCount) parts.trophiesCount->SetNumber(trophies, 1);
}

void SingleplayerSplashScreen::RollWorldRank() {
  if (parts.worldPlacement) parts.worldPlacement->SetNumber(worldRank.rank, 1);
}

void SingleplayerSplashScreen::RollNationalRank() {
  if (parts.nationalPlacement) parts.nationalPlacement->SetNumber(nationalRank.rank, 1);
}

void SingleplayerSplashScreen::TriggerDone() {
  // Both Skip and the end of Timeline come here; the second arrival must not invoke OnDone again.
  if (done_) return;
  done_ = true;
  page_ = "Done";
  // Hidden before the event, so listeners run with the splash already off.
  gameObject().SetActive(false);
  OnDone.Invoke();
}

// Boxes and notice are switched in opposition. Activate does not touch either, so a notice stays
// until this is called with an empty text.
void SingleplayerSplashScreen::SetNotice(const std::string& text) {
  if (parts.rewards) parts.rewards->SetActive(text.empty());
  if (parts.notice) {
    parts.notice->text = text;
    parts.notice->gameObject().SetActive(!text.empty());
  }
}

void SingleplayerSplashScreen::Skip() {
  if (page_ == "Info") return TriggerDone();
  skip_ = true;
}

engine::Routine SingleplayerSplashScreen::Timeline() {
  SetTrophy();
  // This lambda is itself a coroutine that reads `this` through its closure, so `hold` has to
  // outlive each await; as a local in Timeline's frame it does. Testing skip_ every frame lets
  // Skip cut a page short.
  auto hold = [this](float seconds) -> engine::Routine {
    for (float t = 0; t < seconds && !skip_; t += engine().time().unscaledDeltaTime) co_await engine::NextFrame();
  };
  co_await hold(trophySeconds);
  // SetTrophy has shown the first trophy already, so three trophies at 1.6 seconds make one hold
  // above and two here, 4.8 seconds in all.
  while (!beatenTrophies.empty() && !skip_) {
    NextTrophy();
    co_await hold(trophySeconds);
  }
  // After a skip trophies may still be queued, and NextTrophy would show one of them instead of
  // the information page.
  beatenTrophies.clear();
  skip_ = false;
  NextTrophy();
  co_await engine::WaitRealSeconds(0.3);
  RollRewardNumbers();
  co_await engine::WaitRealSeconds(0.6);
  RollWorldRank();
  RollNationalRank();
  // Counted on top of the two waits above: with the defaults the page stands about 0.9 + 3.2 = 4.1
  // seconds. TriggerDone changes page_, which also ends this loop.
  for (float t = 0; t < infoSeconds && page_ == "Info"; t += engine().time().unscaledDeltaTime)
    co_await engine::NextFrame();
  TriggerDone();
}
