#pragma once
// The statistics screen after a solo race: best and race time, reaction, top speed,
// penalty, the next goal and how the track's national and world ranks moved; or, when
// the server did not take a new time, a notice of what became of it in the ranks' place. It slides
// in from the right, counts the ranks to their new values, and slides out to the left
// before the player leaves for the menu or races again.
#include <functional>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/routine.h"
#include "model/track_time.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollView;
class Text;
}  // namespace engine
class RollingNumber;
class SplashAddition;

struct RaceStatsTexts {
  engine::Text* bestTime = nullptr;
  engine::Text* raceTime = nullptr;
  engine::Text* raceTimeTitle = nullptr;
  engine::Text* reactionTime = nullptr;
  engine::Text* topSpeed = nullptr;
  engine::Text* totalPenalty = nullptr;
  engine::Text* nextGoal = nullptr;
  RollingNumber* nationalRank = nullptr;
  RollingNumber* worldRank = nullptr;
  SplashAddition* nationalRankChange = nullptr;
  SplashAddition* worldRankChange = nullptr;
  // What became of a time the server did not take, on a panel shown instead of the rank rows.
  engine::GameObject* noticePanel = nullptr;
  engine::Text* notice = nullptr;
};

class RaceStatsBehaviour : public engine::BaseBehaviour {
 public:
  explicit RaceStatsBehaviour(RaceStatsTexts texts) : texts(texts) {}

  void Activate();
  void Deactivate();
  void SetTimes(TrackTime best, TrackTime race, bool isFalseTime);
  void SetReaction(float seconds);
  void SetTopSpeed(float topSpeed, const std::string& unit);
  void SetTotalPenalty(float seconds);
  void SetNextGoal(TrackTime time);
  void SetNationalRank(std::uint32_t initial, std::uint32_t rank);
  void SetWorldRank(std::uint32_t initial, std::uint32_t rank);
  // A non-empty text replaces the two rank rows, which the server has not given; empty
  // brings them back.
  void SetUploadNotice(const std::string& text);
  void SetRaceStatusMessage(const std::string&) {}
  void SetRaceStatusLabel(const std::string&) {}
  engine::Routine AnimateIn();
  engine::Routine AnimateOut();
  void BackToMenu();
  void RestartRace();
  void EnableScrollRect();
  void DisableScrollRect();
  bool Leaving() const { return leaving_; }

  RaceStatsTexts texts;
  std::string validTimeTitle = "Race time";
  std::string invalidTimeTitle = "Invalid time";
  std::string changeFormat = "{0}";
  float statsWidth = 640;
  // Where the buttons lead; by default through the scene loader after an advert.
  std::function<void()> toMenu;
  std::function<void()> restart;

 protected:
  void OnCreate() override;

 private:
  void SetRank(RollingNumber* number, SplashAddition* change, std::uint32_t initial, std::uint32_t rank);
  engine::Routine Leave(std::function<void()> then);
  engine::RectTransform* rect_ = nullptr;
  engine::ScrollView* scrollable_ = nullptr;
  float screenWidth_ = 1280;
  bool leaving_ = false;
};
