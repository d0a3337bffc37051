#pragma once
// The race's time displays. Each draws into one time panel of the HUD: the running
// time, the best time, the split comparison and the start countdown digit.
#include <chrono>
#include <string>

#include "engine/base_behaviour.h"
#include "engine/event.h"
#include "engine/math.h"
#include "model/track_time.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class RaceRecords;

// A background, a title, a time text and an optional warning sign.
class RaceTimeBehaviour : public engine::BaseBehaviour {
 public:
  RaceTimeBehaviour(engine::Image* panel, engine::Text* title, engine::Text* time, engine::GameObject* warning)
      : panel(panel), title(title), time(time), warning(warning) {}

  // Red, green and blue from `color`; the panel keeps its own alpha.
  void SetBackground(engine::Color color);
  void SetTitle(const std::string& text);  // shown upper case
  void SetTime(const TrackTime& value);
  void SetSplitTime(float difference, const std::string& sign);
  void ToggleWarning(bool show);

  engine::Image* panel;
  engine::Text* title;
  engine::Text* time;
  engine::GameObject* warning;

 protected:
  std::vector<Dependency> Dependencies() const override {
    return {{"panel", panel != nullptr}, {"time", time != nullptr}};
  }
};

class DrawTimeController : public engine::BaseBehaviour {
 public:
  // Float seconds as a span rounded to the nearest millisecond.
  static std::chrono::milliseconds ParseTime(float seconds);
};

class DrawRaceTime : public DrawTimeController {
 public:
  explicit DrawRaceTime(RaceTimeBehaviour* raceTime) : raceTime(raceTime) {}
  void DrawTime(float seconds, bool falseTime, bool penaltyTime);
  RaceTimeBehaviour* raceTime;
};

class DrawBestTime : public DrawTimeController {
 public:
  explicit DrawBestTime(RaceTimeBehaviour* raceTime) : raceTime(raceTime) {}
  void DrawTime(float seconds);
  RaceTimeBehaviour* raceTime;
};

class DrawGapTime : public DrawTimeController {
 public:
  DrawGapTime(RaceTimeBehaviour* raceTime, RaceRecords& records) : raceTime(raceTime), records_(records) {}
  void DrawTime(float seconds, int position);
  // The reference split: the stored best's split at this position, or -1 when it has none.
  float GapTime(int position) const;

  RaceTimeBehaviour* raceTime;
  float showSeconds = 5;
  float displayUntil = 0;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void ShowPanel(bool show);
  RaceRecords& records_;
};

// The digit goes when the lights go out: the race has begun.
class DrawCountDown : public DrawTimeController {
 public:
  explicit DrawCountDown(engine::Text* text) : text(text) {}
  void DrawTime(float seconds);
  engine::Text* text;

 protected:
  void OnEnable() override;
  void OnDisable() override { subscriptions_.Clear(); }

 private:
  engine::Subscriptions subscriptions_;
};
