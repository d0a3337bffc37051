/*
 * Takes a finished race from its end event to the statistics screen, by way of a trophy splash
 * when the time beat a trophy. The end event's handler matches the time against the track's
 * trophies and keeps the beaten ones in splashTrophies_. An empty list leads straight to the
 * statistics; otherwise the splash screen comes up first and its done event starts them. The
 * handlers are registered on enable and the achievement is set up on start, so both come before
 * the race's end.
 */
#include "endrace/end_race_interface_behaviour.h"

#include <spdlog/spdlog.h>

#include "endrace/end_race_manager.h"
#include "endrace/race_stats_behaviour.h"
#include "endrace/singleplayer_splash_screen.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "scenes/race_behaviour.h"
#include "scenes/race_state_machine_behaviour.h"
#include "services/analytics_initializer.h"

std::vector<engine::BaseBehaviour::Dependency> EndRaceInterfaceBehaviour::Dependencies() const {
  return {{"endRace", data.endRace != nullptr},
          {"race", data.race != nullptr},
          {"splashScreen", data.splashScreen != nullptr},
          {"raceStats", data.raceStats != nullptr},
          {"machine", data.machine != nullptr}};
}

void EndRaceInterfaceBehaviour::OnStart() {
  if (data.rewardsList && data.race) {
    try {
      // A lookup that throws is logged and leaves the rewards as they were, so the results can
      // still come up.
      rewardsByTrophyType_ = data.rewardsList->getRewardsByTrophyTypesForDifficulty(data.race->getDifficultyId());
    } catch (const std::exception& e) {
      spdlog::error("Reward rows: {}", e.what());
    }
  }
  achievements_ = {TrophyAchievement()};
}

void EndRaceInterfaceBehaviour::OnEnable() {
  if (data.endRace)
    subscriptions_.Add(data.endRace->RaceEnd, [this](const RaceEndEventArgs& args) { OnRaceEnd(args); });
  if (data.splashScreen) subscriptions_.Add(data.splashScreen->OnDone, [this] { PlayStatsAnimation(); });
}

// The results are laid out for the race's 1280 x 720 canvas, which scales to any
// screen; so the scaler stays on with the race's reference size.
void EndRaceInterfaceBehaviour::Activate() {
  gameObject().SetActive(true);
  if (data.canvas) data.canvas->scaler.enabled = true;
}

void EndRaceInterfaceBehaviour::Deactive() { gameObject().SetActive(false); }

void EndRaceInterfaceBehaviour::OnRaceEnd(const RaceEndEventArgs& args) {
  splashTrophies_.clear();
  // An invalid time leaves the list empty, which also skips the splash below. The best time comes
  // from the event because the stored one may already be this race's.
  if (args.isValidTime && data.race) {
    splashTrophies_ =
        Race::BeatenTrophiesMatcher(args.bestTime, data.race->getTrophyTimes()).matchByTime(args.raceTime).asList();
    if (data.achievements)
      for (const auto& a : achievements_)
        a.Process({static_cast<std::uint32_t>(splashTrophies_.size())}, *data.achievements);
  }
  if (splashTrophies_.empty() || !data.splashScreen) return PlayStatsAnimation();
  Tracking::AnalyticsInitializer::GetInstance().analytics().LogScreen("TrophySplash");
  const std::string notice = DeliveryNotice(args.delivery);
  data.splashScreen->SetNotice(args.delivery == TimeDelivery::Kept ? notice + "\n\n" + kRewardsLaterText : notice);
  data.splashScreen->Activate(splashTrophies_, args.worldBeforeRank, args.worldAfterRank, args.nationalBeforeRank,
                              args.nationalAfterRank, args.worldPlayers, args.nationalPlayers, args.nationalFlag,
                              args.trophiesBefore, args.trophiesAfter, args.coinsBefore, args.coinsAfter);
}

void EndRaceInterfaceBehaviour::PlayStatsAnimation() { StartRoutine(Stats()); }

engine::Routine EndRaceInterfaceBehaviour::Stats() {
  showingStats_ = true;
  Tracking::AnalyticsInitializer::GetInstance().analytics().LogScreen("Results");
  if (data.raceStats) data.raceStats->Activate();
  // Triggered before the wait, so the state machine is told as the animation starts and not once
  // it has finished.
  if (data.machine) data.machine->Machine().SetTrigger("RaceStats");
  if (data.raceStats) co_await data.raceStats->AnimateIn();
}
