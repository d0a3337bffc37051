#pragma once
// The trophy splash after a race that beat trophies: a page per newly beaten trophy,
// slowest first, then the information page where the coins, the trophy count and the
// trophy ranking count to their new values; when the server did not take the time, a
// notice of what became of it stands there instead of counts it has not given. The page timeline calls the same named
// steps an authored animation would (SetTrophy, NextTrophy, RollRewardNumbers, ...);
// its timings are scene data.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "model/track_price.h"
#include "progress/trophy.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class RollingNumber;

struct SplashScreenParts {
  engine::GameObject* trophyPage = nullptr;
  engine::GameObject* infoPage = nullptr;
  engine::Text* trophyName = nullptr;
  engine::Image* trophyImage = nullptr;
  RollingNumber* coinsBalance = nullptr;
  RollingNumber* trophiesCount = nullptr;
  engine::Text* coinsAddition = nullptr;
  engine::Text* trophiesAddition = nullptr;
  RollingNumber* worldPlacement = nullptr;
  RollingNumber* nationalPlacement = nullptr;
  engine::Text* worldRankImprovement = nullptr;
  engine::Text* worldPlayers = nullptr;
  engine::Text* nationalRankImprovement = nullptr;
  engine::Text* nationalPlayers = nullptr;
  engine::Image* nationalFlag = nullptr;
  engine::GameObject* rewards = nullptr;  // the four boxes of the information page
  engine::Text* notice = nullptr;         // shown on that page instead of them
};

class SingleplayerSplashScreen : public engine::BaseBehaviour {
 public:
  explicit SingleplayerSplashScreen(SplashScreenParts parts) : parts(parts) {}

  void Activate(const std::vector<Trophy>& trophies, TrackRank worldBefore, TrackRank worldAfter,
                TrackRank nationalBefore, TrackRank nationalAfter, std::uint32_t worldPlayers,
                std::uint32_t nationalPlayers, const std::string& nationalFlag, std::uint32_t trophiesBefore,
                std::uint32_t trophiesAfter, std::uint32_t coinsBefore, std::uint32_t coinsAfter);
  // The timeline's steps.
  void SetTrophy();
  void NextTrophy();
  void RollRewardNumbers();
  void RollWorldRank();
  void RollNationalRank();
  void TriggerDone();
  // Skips to the information page, or past it when already there.
  void Skip();
  // A non-empty text takes the information page's boxes' place; empty brings them back.
  void SetNotice(const std::string& text);

  static std::string GetTrophyName(TrophyType type);
  std::string GetTrophySprite(TrophyType type) const;
  const std::string& Page() const { return page_; }

  SplashScreenParts parts;
  std::string changeFormat = "+{0}";
  std::string playersFormat = "of {0}";
  std::string bronze = "Trophies/bronze.png", silver = "Trophies/silver.png", gold = "Trophies/gold.png",
              platinum = "Trophies/platinum.png";
  float trophySeconds = 1.6f;  // one trophy page
  float infoSeconds = 3.2f;    // the information page, rolling included
  engine::Event<> OnDone;

 private:
  engine::Routine Timeline();
  std::uint32_t coins = 0, trophies = 0;
  TrackRank worldRank = TrackRank::CreateEmpty(), nationalRank = TrackRank::CreateEmpty();
  std::deque<Trophy> beatenTrophies;
  std::string page_;
  bool skip_ = false;
  bool done_ = false;
  engine::RoutineHandle timeline_;
};
