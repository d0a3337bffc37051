/*
 * Declares the step between a finished solo race and its results screens, along with the set of
 * objects it works on. Those objects are passed in as plain pointers and used through them, so
 * they have to outlive the behaviour's use of them. What it learns from a race is kept in members
 * that can be read afterwards.
 */
#pragma once
// The solo results: on RaceEnd, a race that beat trophies shows the trophy splash and
// then the statistics screen; any other race goes straight to the statistics.
#include <map>
#include <vector>

#include "endrace/achievements.h"
#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "progress/rewards.h"

namespace engine {
class Canvas;
}
namespace Race {
class RaceStateMachineBehaviour;
}
class EndRaceManager;
class RaceBehaviour;
class RaceEndEventArgs;
class RaceStatsBehaviour;
class SingleplayerSplashScreen;

// The pointers rewardsList, canvas and achievements may be null, and the step that uses them is
// then skipped; the other five are reported as dependencies.
struct EndRaceInterfaceData {
  EndRaceManager* endRace = nullptr;
  RaceBehaviour* race = nullptr;
  RewardsListBehaviour* rewardsList = nullptr;
  SingleplayerSplashScreen* splashScreen = nullptr;
  RaceStatsBehaviour* raceStats = nullptr;
  engine::Canvas* canvas = nullptr;
  Race::RaceStateMachineBehaviour* machine = nullptr;
  AchievementReporter* achievements = nullptr;
};

class EndRaceInterfaceBehaviour : public engine::BaseBehaviour {
 public:
  explicit EndRaceInterfaceBehaviour(EndRaceInterfaceData data) : data(data) {}

  void Activate();
  void Deactive();
  void OnRaceEnd(const RaceEndEventArgs& args);
  void PlayStatsAnimation();
  engine::Routine Stats();
  bool ShowingStats() const { return showingStats_; }
  const std::vector<Trophy>& SplashTrophies() const { return splashTrophies_; }

  EndRaceInterfaceData data;

 protected:
  void OnStart() override;
  void OnEnable() override;
  // Pairs with OnEnable, so enabling again does not deliver an event twice.
  void OnDisable() override { subscriptions_.Clear(); }
  std::vector<Dependency> Dependencies() const override;

 private:
  std::map<TrophyType, Race::Reward> rewardsByTrophyType_;
  std::vector<Achievement<EarnedTrophiesData>> achievements_;
  std::vector<Trophy> splashTrophies_;
  bool showingStats_ = false;
  engine::Subscriptions subscriptions_;
};
